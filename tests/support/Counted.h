// A counted object for the support layer's tests, which stand below the
// framework's counted base: it knows how many of its kind are alive.
#pragma once

namespace Testing {

template <class Self>
class Counted {
 public:
   Counted() { ++alive; }
   Counted(Counted const&) = delete;
   Counted& operator=(Counted const&) = delete;
   void referencesInc() const { ++refs_; }
   void referencesDec() const {
      if (--refs_ == 0) delete static_cast<Self const*>(this);
   }
   unsigned references() const { return refs_; }

   static inline int alive = 0;

 protected:
   ~Counted() { --alive; }

 private:
   mutable unsigned refs_ = 1;
};

}  // namespace Testing
