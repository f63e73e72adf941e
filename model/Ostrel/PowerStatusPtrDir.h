// A directory of status roots, each kept under its own name, so that a
// process can find the status of a power supply by name and watch the set
// change. The statuses live elsewhere; the directory only refers to them.
//
//    auto dir = Hardware::PowerSupply::powerStatusPtrDirFactory("statuses");
//    dir->statusIs(status);                     // heard through onStatus(status->name())
//    dir->status("psu3");
//
// A root: made by powerStatusPtrDirFactory, owned by whoever holds a pointer,
// used by one thread at a time. Its collection may change while it is walked.
#pragma once

#include <Ostrel/Status.h>

#include <Vyr/objects/HashMap.h>
#include <Vyr/pattern/ModelEntity.h>
#include <Vyr/pattern/RefEntry.h>
#include <Vyr/support/Export.h>

namespace Hardware::PowerSupply {

class VYR_EXPORT PowerStatusPtrDir : public Vyr::ModelEntity<PowerStatusPtrDir> {
 public:
   using VyrStatus = Vyr::NamedRefEntry<Status>;
   using StatusMap = Vyr::HashMap<VyrStatus, Vyr::Name, Status>;

   class NotifieeConst : public Vyr::EntityReactor<PowerStatusPtrDir> {
    public:
      // The status of that name was added, replaced or removed.
      virtual void onStatus(Vyr::Name name) { (void)name; }
      virtual void onStatusvyrImmediate() {}
      virtual void onStatus() {}
   };
   using Notifiee = Vyr::Writable<NotifieeConst, PowerStatusPtrDir>;
   struct Attributes;
   class GenericIf_;
   class _Type;
   class VyrNboAttrLogSa;
   static Vyr::VyrType const* _fwkType();

   explicit PowerStatusPtrDir(Vyr::Name name);
   // Lets go of the reactors first: nobody hears the statuses go.
   ~PowerStatusPtrDir() override;

   // Statuses, keyed by their names.
   StatusMap const& status() const noexcept { return status_; }
   // The status of that name, or null.
   Vyr::Ptr<Status> status(Vyr::Name name) const;
   // Adds an entry for a status whose name is not present yet; nobody is told.
   Vyr::Ptr<VyrStatus> newStatus(Vyr::Ptr<Status> const& status);
   // Adds the status under its name, or puts it in place of another status of
   // the same name; the same status again changes nothing. A null status is
   // refused (RangeException): entries go only through statusDel.
   void statusIs(Vyr::Ptr<Status> const& status);
   // Removes and returns the status; null when the name is absent.
   Vyr::Ptr<Status> statusDel(Vyr::Name name);
   Vyr::Ptr<Status> statusDel(StatusMap::Iterator& it);
   void statusDelAll();
   void statusNotify(Vyr::Name name);

 private:
   StatusMap status_;
};

struct PowerStatusPtrDir::Attributes {
   using R = NotifieeConst;
   static constexpr char const* qualifiedName = "Hardware::PowerSupply::PowerStatusPtrDir";
   static constexpr bool listConstructor = true;
   static constexpr auto status =
       Vyr::referenceCollection(258, "status", &PowerStatusPtrDir::status_, &R::onStatus, Vyr::noOption,
                                "null _status parameter to mutator for "
                                "Hardware::PowerSupply::PowerStatusPtrDir::status not allowed\"");
   static constexpr auto all = Vyr::table(status);
};

// A new root of that name.
VYR_EXPORT Vyr::Ptr<PowerStatusPtrDir> powerStatusPtrDirFactory(Vyr::Name name);

}  // namespace Hardware::PowerSupply
