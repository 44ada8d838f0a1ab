#pragma once

#include <QString>

namespace jsonq {
class JsonError;
}
#include <stdexcept>

// A failure of the data layer, with a reason the user can read.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Missing,     // the file does not exist
        Unreadable,  // it exists but cannot be opened or read
        NotUtf8,     // its bytes are not UTF-8
        Blank,       // it holds no JSON value at all (empty, or only white space)
        NotJson,     // it holds something that is not one JSON value
        CannotWrite, // the new content could not be stored
        BadShape,    // a member a rule needs is missing or of another type
    };

    StoreError(Kind kind, const QString &reason)
        : std::runtime_error(reason.toStdString()), kind_(kind), reason_(reason) {}

    // The reason for a text that is not one JSON value, in the words the user reads.
    static StoreError fromJson(const jsonq::JsonError &error);

    Kind kind() const { return kind_; }
    const QString &reason() const { return reason_; }

private:
    Kind kind_;
    QString reason_;
};
