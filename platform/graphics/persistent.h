// Base classes of the component objects: an object with a class name, and a persistent object
// that copies its values from another through Assign.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace platform {

class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const { return "TObject"; }
};

// A change notification; the argument is the object that changed.
using TNotifyEvent = std::function<void(TObject *sender)>;

// Raised when an object is assigned from one it cannot take values from.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPersistent : public TObject {
public:
    std::string ClassName() const override { return "TPersistent"; }
    // Takes the values of source; the default asks source to AssignTo this, and no source is an error.
    virtual void Assign(const TPersistent *source);
    // The object that owns this one, when there is one.
    virtual TObject *GetOwner() const { return nullptr; }

protected:
    // The default cannot copy and raises EConvertError.
    virtual void AssignTo(TPersistent *dest) const;
    [[noreturn]] void AssignError(const TPersistent *source) const;
};

} // namespace platform
