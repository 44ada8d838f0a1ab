#pragma once

#include <cstddef>
#include <stdexcept>

namespace jsonq {

// Why a text is not one JSON value, and where. What the user reads of it is the caller's business.
class JsonError : public std::runtime_error {
public:
    enum class Kind {
        NotUtf8, // the bytes are not strict UTF-8
        Blank,   // nothing but white space
        NotJson, // anything else that is not exactly one value
    };
    // What the parser met at `offset`, for NotJson.
    enum class Fault {
        None,
        TrailingContent, // something after the value
        Incomplete,      // the text ends inside the value
        UnexpectedCharacter,
        TooDeep, // nesting beyond kMaxJsonDepth
        UnterminatedString,
        ControlCharacter, // a raw control character inside a string
        InvalidEscape,
    };

    JsonError(Kind kind, Fault fault = Fault::None, std::size_t offset = 0)
        : std::runtime_error("not a JSON value"), kind_(kind), fault_(fault), offset_(offset) {}

    Kind kind() const { return kind_; }
    Fault fault() const { return fault_; }
    // The byte, counted from 0, at which the parser stopped.
    std::size_t offset() const { return offset_; }

private:
    Kind kind_;
    Fault fault_;
    std::size_t offset_;
};

} // namespace jsonq
