// A small entity for the framework's tests: one notifying value, a key and a
// chain link, so it can be watched and kept in a keyed map.
#pragma once

#include <Vyr/Vyr.h>
#include <Vyr/pattern/Reactor.h>

#include <functional>

namespace Testing {

class Widget : public Vyr::Entity {
 public:
   class NotifieeConst : public Vyr::EntityReactor<Widget> {
    public:
      virtual void onValue() {}
   };

   explicit Widget(Vyr::Name name, unsigned key = 0) : Entity(std::move(name)), key_(key) {}
   ~Widget() override {
      if (onDestroy) onDestroy(*this);
      reactors_.deleteAll();
   }

   using ReactorList = Vyr::ListRaw<Vyr::EntityReactor<Widget>>;
   static ReactorList& vyrReactorList(Widget const& w) { return w.reactors_; }
   ReactorList const& reactors() const { return reactors_; }

   unsigned key() const { return key_; }
   int value() const { return value_; }
   void valueIs(int v) {
      if (v == value_) return;
      value_ = v;
      changeCountInc();
      Vyr::snapshotWalk(
          reactors_, [](Vyr::EntityReactor<Widget>& r) { static_cast<NotifieeConst&>(r).onValue(); },
          [](Vyr::EntityReactor<Widget>& r) { r.handleNotificationException(258); });
   }

   // Called from the destructor, for tests of what runs during destruction.
   std::function<void(Widget&)> onDestroy;

   friend unsigned vyrMapKey(Widget const& w) { return w.key_; }
   friend Widget* vyrMapNext(Widget const& w) { return w.next_.get(); }
   friend void vyrMapNextIs(Widget& w, Widget* next) {
      w.next_.ptrAssign(next);
      w.changeCountInc();
   }

 private:
   unsigned key_;
   int value_ = 0;
   Vyr::Ptr<Widget> next_;
   mutable ReactorList reactors_;
};

// A reactor that records what it hears.
class WidgetWatch : public Widget::NotifieeConst {
 public:
   std::function<void()> onValueDo;
   std::function<void(Vyr::AttributeId)> onExceptionDo;
   // Called from the destructor, for tests of when a reactor goes.
   std::function<void()> onDestroy;
   // Whether to be taken for a stream adapter, which lists at the head.
   bool streamAdapter = false;
   int values = 0;
   int exceptions = 0;
   Vyr::AttributeId lastExceptionId = 0;

   ~WidgetWatch() override {
      if (onDestroy) onDestroy();
   }

   void onValue() override {
      ++values;
      if (onValueDo) onValueDo();
   }
   using Widget::NotifieeConst::onNotificationException;
   void onNotificationException(Vyr::AttributeId id) override {
      ++exceptions;
      lastExceptionId = id;
      if (onExceptionDo) onExceptionDo(id);
   }
   bool isStreamAdapter() const override { return streamAdapter; }
};

}  // namespace Testing
