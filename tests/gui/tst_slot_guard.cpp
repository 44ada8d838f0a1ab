// Failures no handler expects (here: out of memory) never cross the event loop and never show a
// notice that names another cause: every slot of the windows ends in one generic notice. The
// program's allocations can be made to fail from here: the next one throws std::bad_alloc.
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QtTest>
#include <cstdlib>
#include <functional>
#include <new>

namespace {

bool failNextAllocation = false;

} // namespace

void *operator new(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

const QByteArray kData =
    R"({"mark_all": ["A"], "file_all": ["a"], "mark": {}, "file": {"a": ["A"]}})";

// The windows a slot may run on, all shown; the main window has none opened yet.
struct Windows {
    select_window main;
    add_window tagList;
    edit_window folder;
    edit_file_window editor;
    search_window search;
};

} // namespace

class SlotGuardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void outOfMemoryGetsTheGenericNotice_data();
    void outOfMemoryGetsTheGenericNotice();

private:
    std::unique_ptr<TempProgramFolder> program;
    std::unique_ptr<ModalWatcher> boxes;
};

void SlotGuardTest::init() {
    program = std::make_unique<TempProgramFolder>();
    program->writeData(kData);
    program->writePaths(R"({"a": "/d/a"})");
    boxes = std::make_unique<ModalWatcher>();
}

void SlotGuardTest::cleanup() {
    failNextAllocation = false;
    QCOMPARE(boxes->unhandledDialogs(), 0);
    boxes.reset();
    program.reset();
}

using Slot = std::function<QWidget *(Windows &)>; // runs the slot, gives the window it ran on
Q_DECLARE_METATYPE(Slot)

void SlotGuardTest::outOfMemoryGetsTheGenericNotice_data() {
    QTest::addColumn<Slot>("slot");
    // Each of these used to answer with its store notice, or let the failure out of the slot.
    QTest::newRow("main window 查询, not 请先自定义标签！") << Slot([](Windows &w) {
        w.main.search_show();
        return &w.main;
    });
    QTest::newRow("main window 自定义标签") << Slot([](Windows &w) {
        w.main.add_show();
        return &w.main;
    });
    QTest::newRow("folder window 编辑, not 出错了！如果没自定义标签请先自定义标签！")
        << Slot([](Windows &w) {
               w.folder.label_8 = QStringLiteral("a");
               w.folder.edit_mark();
               return &w.folder;
           });
    QTest::newRow("tag list dialog 保存") << Slot([](Windows &w) {
        w.tagList.save_to_json();
        return &w.tagList;
    });
    QTest::newRow("file tag editor 确定") << Slot([](Windows &w) {
        w.editor.save();
        return &w.editor;
    });
    QTest::newRow("search window 开始筛选") << Slot([](Windows &w) {
        w.search.start_search();
        return &w.search;
    });
}

void SlotGuardTest::outOfMemoryGetsTheGenericNotice() {
    QFETCH(Slot, slot);
    Windows windows;
    windows.editor.label_4 = QStringLiteral("/d");
    windows.editor.label->setText(QStringLiteral("a"));

    failNextAllocation = true;
    QWidget *ranOn = nullptr;
    try {
        ranOn = slot(windows);
    } catch (...) {
        QFAIL("a failure left the slot");
    }

    QVERIFY(!failNextAllocation); // the slot did meet the failure
    QCOMPARE(boxes->texts(), QStringList{"操作失败：内存不足"});
    QCOMPARE(boxes->last().title, QStringLiteral("通知"));
    QCOMPARE(boxes->last().parent, ranOn);
    // Nothing was opened or stored on the way.
    QVERIFY(!windows.main.form);
    QVERIFY(!windows.folder.form);
    QCOMPARE(program->data(), kData);
}

QTEST_MAIN(SlotGuardTest)
#include "tst_slot_guard.moc"
