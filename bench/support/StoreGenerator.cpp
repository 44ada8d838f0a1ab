/*
 * Builds a store in memory from one sequence of pseudo-random numbers and writes it out on
 * request. generateStore first draws the tags, then for each file a name and its tags, and
 * collects them both as plain lists for the benchmarks and as JSON values that become the two
 * stored texts. Since all draws share one sequence, adding, removing or reordering a draw changes
 * everything generated after it, and timings are then no longer taken on the same data.
 */
#include "StoreGenerator.h"

#include "store/JsonData.h"
#include "json/JsonValue.h"
#include "json/JsonWriter.h"

#include <QDir>
#include <array>
#include <string_view>
#include <unordered_set>
#include <vector>

using jsonq::JsonValue;
using jsonq::storeText;

namespace {

// splitmix64: tiny, fast and identical everywhere, unlike the standard distributions.
class Random {
public:
    explicit Random(quint64 seed) : state_(seed) {}
    // The state advances by a fixed step and only the returned copy is mixed. The arithmetic
    // relies on unsigned overflow wrapping, which the language guarantees.
    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= result < bound
    int below(int bound) { return static_cast<int>(next() % static_cast<quint64>(bound)); }
    // For 60 the draws 0 to 59 succeed and 60 to 99 fail, so 0 never succeeds and 100 always does.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, std::size_t N> const T &pick(const std::array<T, N> &items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

private:
    quint64 state_;
};

// The size given for each of these arrays must match its number of entries: a larger one still
// compiles and leaves empty texts at the end for pick to return.
constexpr std::array<std::string_view, 40> kChineseWords = {
    "资料", "报告", "项目", "会议", "记录", "照片", "音乐", "视频", "文档", "合同",
    "发票", "计划", "总结", "设计", "方案", "图纸", "学习", "笔记", "旅行", "家庭",
    "工作", "财务", "健康", "读书", "电影", "歌曲", "课程", "考试", "论文", "数据",
    "备份", "草稿", "重要", "归档", "客户", "产品", "市场", "年度", "春节", "北京"};
constexpr std::array<std::string_view, 24> kAsciiWords = {
    "report",  "draft",  "photo",  "IMG",     "final",   "notes",  "budget", "scan",
    "invoice", "v2",     "backup", "Project", "meeting", "slides", "music",  "video",
    "todo",    "README", "design", "Q3",      "summary", "thesis", "book",   "trip"};
// Above U+FFFF: they take two UTF-16 units and a surrogate pair in the stored form.
constexpr std::array<std::string_view, 5> kWide = {"😀", "𠀀", "𝄞", "🎵", "𩸽"};
// The empty last entry leaves about one name in ten without an extension.
constexpr std::array<std::string_view, 10> kExtensions = {".docx", ".pdf", ".jpg",  ".png", ".mp3",
                                                          ".mp4",  ".txt", ".xlsx", ".zip", ""};
constexpr std::array<std::string_view, 4> kJoiners = {" ", "_", "-", ""};

std::string makeWord(Random &random) {
    std::string word(random.chance(60) ? random.pick(kChineseWords) : random.pick(kAsciiWords));
    if (random.chance(5))
        word += random.pick(kWide);
    return word;
}

// The index keeps names unique; the rest makes them look like what people keep in folders.
std::string makeFileName(Random &random, int index) {
    std::string name = makeWord(random);
    const int extraWords = random.below(3);
    for (int i = 0; i < extraWords; ++i) {
        // The joiner and the word are drawn in separate statements because the operands of a
        // single sum may be evaluated in either order, which would let compilers disagree on the
        // names.
        name += random.pick(kJoiners);
        name += makeWord(random);
    }
    name += random.chance(50) ? " " : "_";
    // Index 12 gives, for example, "报告_photo 12 (1).pdf".
    name += std::to_string(index);
    if (random.chance(8))
        name += " (1)";
    name += random.pick(kExtensions);
    return name;
}

// Tags hold no blank and are unique; a number is added only where a word is taken.
std::string makeTag(Random &random, std::unordered_set<std::string> &taken, int index) {
    std::string tag = makeWord(random);
    if (random.chance(50))
        tag += makeWord(random);
    // insert reports false for a text already present: if "报告" is taken at index 7, the tag
    // becomes "报告7".
    if (!taken.insert(tag).second) {
        tag += std::to_string(index);
        taken.insert(tag);
    }
    return tag;
}

JsonValue jsonString(const std::string &utf8) {
    return JsonValue(QString::fromStdString(utf8));
}

} // namespace

GeneratedStore generateStore(int files, int tags, quint32 seed) {
    // The number of files is not part of the sequence, so with equal tags and seed a store of 10
    // files has the same names as the first 10 of a larger one. Another number of tags shifts the
    // draws and changes the names too.
    Random random(0x5175'6F72'7665'6C00ULL ^ seed);
    GeneratedStore store;

    std::vector<std::string> tagTexts;
    tagTexts.reserve(static_cast<std::size_t>(tags));
    std::unordered_set<std::string> taken;
    for (int i = 0; i < tags; ++i)
        tagTexts.push_back(makeTag(random, taken, i));

    jsonq::JsonArray markAll;
    markAll.reserve(tagTexts.size());
    store.tags.reserve(tags);
    for (const std::string &tag : tagTexts) {
        markAll.emplace_back(jsonString(tag));
        store.tags.append(QString::fromStdString(tag));
    }

    jsonq::JsonArray fileAll;
    fileAll.reserve(static_cast<std::size_t>(files));
    std::vector<jsonq::JsonMember> fileTags;
    fileTags.reserve(static_cast<std::size_t>(files));
    std::vector<jsonq::JsonMember> paths;
    paths.reserve(static_cast<std::size_t>(files));
    store.fileNames.reserve(files);
    const std::string folder = "/home/user/资料/";
    std::vector<int> chosen;
    for (int i = 0; i < files; ++i) {
        const std::string name = makeFileName(random, i);
        store.fileNames.append(QString::fromStdString(name));
        fileAll.emplace_back(jsonString(name));

        // A squared draw favours the first tags, as real collections have a few common tags.
        const int count = tags > 0 ? 1 + random.below(std::min(8, tags)) : 0;
        chosen.clear();
        // Repeated tags are drawn again until the list holds `count` distinct ones. This can end
        // only because `count` is never more than `tags`.
        while (static_cast<int>(chosen.size()) < count) {
            // The shift leaves 53 bits, as many as a double holds exactly, and the division by 2
            // to the 53rd puts u in the range from 0 up to but not including 1.
            const double u = static_cast<double>(random.next() >> 11) / 9007199254740992.0;
            // As u stays below 1, t is always a valid index. With 1000 tags, u = 0.1 gives tag 10
            // and u = 0.5 gives tag 250, so half of the draws fall on the first quarter of the
            // tags.
            const int t = static_cast<int>(u * u * tags);
            if (std::find(chosen.begin(), chosen.end(), t) == chosen.end())
                chosen.push_back(t);
        }
        jsonq::JsonArray list;
        list.reserve(chosen.size());
        for (int t : chosen)
            list.emplace_back(jsonString(tagTexts[static_cast<std::size_t>(t)]));
        // The same key goes into `file` and into path.json, so every tagged file also has a path.
        const QString key = QString::fromStdString(name);
        fileTags.push_back({key, std::move(list)});
        paths.push_back({key, jsonString(folder + name)});
    }

    const JsonValue doc(
        jsonq::JsonObject{{QStringLiteral("mark_all"), std::move(markAll)},
                          {QStringLiteral("file_all"), std::move(fileAll)},
                          {QStringLiteral("mark"), jsonq::JsonObject()},
                          {QStringLiteral("file"), jsonq::JsonObject(std::move(fileTags))}});
    // Both texts are made here once, so writeStore can put a folder back repeatedly without
    // building the JSON again.
    store.data = storeText(doc);
    store.paths = storeText(JsonValue(jsonq::JsonObject(std::move(paths))));
    return store;
}

// An existing folder is kept and its two files are written anew. If writing data.json throws,
// path.json is not touched.
void writeStore(const QString &folder, const GeneratedStore &store) {
    QDir().mkpath(folder);
    const QDir dir(folder);
    JsonData::writeFile(dir.filePath(QStringLiteral("data.json")), store.data);
    JsonData::writeFile(dir.filePath(QStringLiteral("path.json")), store.paths);
}
