// Feeds arbitrary bytes to the store's reader, writes back what it accepts and checks that the
// stored form reads back as the same value and rewrites to the same bytes. Accepted documents also
// go through the rules the windows apply to them, which must fail cleanly or succeed, never crash.
#include "rules/FileTags.h"
#include "rules/Publish.h"
#include "rules/TagList.h"
#include "rules/TagSearch.h"
#include "store/StoreError.h"
#include "json/JsonError.h"
#include "json/JsonParser.h"
#include "json/JsonWriter.h"
#include "json/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace tagstore;
using jsonq::isValidUtf8;
using jsonq::JsonValue;
using jsonq::parseJson;
using jsonq::storeText;

namespace {

[[noreturn]] void fail(const char *what, std::string_view input, std::string_view detail = {}) {
    std::fprintf(stderr, "\n*** %s\ninput (%zu bytes)\ndetail: %.*s\n", what, input.size(),
                 static_cast<int>(detail.size() > 2000 ? 2000 : detail.size()), detail.data());
    std::abort();
}

bool onlyWhiteSpace(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// One line of printable ASCII: every other byte must have been escaped.
bool isStoredForm(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

void checkStoredForm(const JsonValue &value, std::string_view input) {
    const std::string stored = storeText(value);
    if (!isStoredForm(stored))
        fail("the stored form holds a byte outside U+0020..U+007E", input, stored);
    JsonValue again;
    try {
        again = parseJson(stored);
    } catch (const jsonq::JsonError &) {
        fail("the stored form does not read back", input, stored);
    }
    if (!(again == value)) // exact: member order, every UTF-16 unit, each number's text
        fail("the stored form reads back as another value", input, stored);
    if (storeText(again) != stored)
        fail("writing is not idempotent", input, stored);
}

template <typename Call> void mayRefuse(Call &&call, std::string_view input) {
    try {
        call();
    } catch (const StoreError &e) {
        if (e.reason().isEmpty())
            fail("a refusal without a reason", input);
    }
}

// The rules the windows run on a document read from disk.
void applyRules(const JsonValue &doc, std::string_view input) {
    mayRefuse([&] { storedTags(doc); }, input);
    mayRefuse([&] { publishedNames(doc); }, input);
    mayRefuse([&] { fileTags(doc, QStringLiteral("a")); }, input);
    mayRefuse([&] { filesWithTags(doc, {}); }, input);
    mayRefuse([&] { filesWithTags(doc, {QStringLiteral("a"), QStringLiteral("b")}); }, input);
    mayRefuse([&] { storedPath(doc, QStringLiteral("a")); }, input);
    // Each changing rule on its own copy; what it leaves must be written and read back exactly.
    const auto change = [&](auto &&rule) {
        mayRefuse(
            [&] {
                JsonValue changed = doc;
                rule(changed);
                checkStoredForm(changed, input);
            },
            input);
    };
    change([](JsonValue &v) { saveTagList(v, {QStringLiteral("b")}); });
    change([](JsonValue &v) { saveTagList(v, storedTags(v)); });
    change([](JsonValue &v) { publishFiles(v); });
    change([](JsonValue &v) { setFileTags(v, QStringLiteral("a"), {QStringLiteral("b")}); });
    change([](JsonValue &v) { recordPath(v, QString(QChar(0xD800)), QStringLiteral("/f")); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    JsonValue value;
    try {
        value = parseJson(input);
    } catch (const jsonq::JsonError &e) {
        if (StoreError::fromJson(e).reason().isEmpty())
            fail("a refusal without a reason", input);
        switch (e.kind()) {
        case jsonq::JsonError::Kind::Blank:
            if (!onlyWhiteSpace(input))
                fail("refused as blank but holds more than white space", input);
            break;
        case jsonq::JsonError::Kind::NotUtf8:
            if (isValidUtf8(input))
                fail("refused as not UTF-8 but is UTF-8", input);
            break;
        case jsonq::JsonError::Kind::NotJson:
            if (onlyWhiteSpace(input))
                fail("blank text refused as broken JSON", input);
            break;
        }
        return 0;
    }
    if (!isValidUtf8(input))
        fail("accepted text that is not UTF-8", input);
    checkStoredForm(value, input);
    applyRules(value, input);
    return 0;
}
