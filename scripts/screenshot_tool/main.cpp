// Captures every window of Quorvel in each of its three skins, for docs/screenshots.
//
//   quorvel_screenshots PROGRAM_FOLDER SAMPLE_FOLDER OUTPUT_FOLDER
//
// The application is made as the program makes it (Application, then Startup::prepare on the
// program folder), the skins are chosen through the main window's own menu actions, and every
// window is reached through its buttons as a user would reach it. A window that cannot be reached
// is reported and left out; the exit status is 1 when anything was left out.
#include "GuiInput.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "store/JsonData.h"
#include "store/ProgramPaths.h"
#include "windows/add_window.h"
#include "windows/edit_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolTip>
#include <functional>

namespace {

QTextStream &out() {
    static QTextStream stream(stdout);
    return stream;
}

// Lets layouts, style polish and paint events run before a grab.
void settle() {
    QTest::qWait(150);
}

// The tests' input helpers, quiet when the sample lacks the row asked for.
void clickCell(QTableWidget *table, int row, int column) {
    if (row < table->rowCount() && column < table->columnCount())
        gui::clickCell(table, row, column);
}

void doubleClickCell(QTableWidget *table, int row, int column) {
    if (row < table->rowCount() && column < table->columnCount())
        gui::doubleClickCell(table, row, column);
}

void clickItem(QListWidget *list, int row) {
    if (row < list->count())
        gui::clickItem(list, row);
}

using gui::typeText;

class Shooter {
public:
    Shooter(select_window &main, QString sample, QDir output)
        : main_(main), sample_(std::move(sample)), output_(std::move(output)),
          pathsAtStart_(JsonData::readBytes(ProgramPaths::file_path())) {}

    int run() {
        const struct {
            const char *name;
            QAction *action;
        } skins[] = {
            {"white", main_.action1}, {"dark", main_.action2}, {"graydark", main_.action3}};
        for (const auto &skin : skins) {
            skin_ = QString::fromLatin1(skin.name);
            skin.action->trigger();
            settle();
            mainWindow();
            tagList();
            folderWindow();
            searchWindow();
            tagListMenus();
            searchMenus();
        }
        out() << shots_ << " screenshots in " << output_.path() << Qt::endl;
        return missed_ == 0 ? 0 : 1;
    }

private:
    void shoot(QWidget *widget, const QString &name) {
        // An active window shows its selection and focus as the user sees them.
        widget->raise();
        widget->activateWindow();
        settle();
        const QString file = output_.filePath(QStringLiteral("%1-%2.png").arg(skin_, name));
        if (!widget->grab().save(file)) {
            miss(QStringLiteral("cannot write %1").arg(file));
            return;
        }
        ++shots_;
        out() << "  " << QFileInfo(file).fileName() << Qt::endl;
    }

    // The screen around `window` and whatever popup stands over it (a menu, a tooltip), as a user
    // sees them together.
    void shootScreen(QWidget *window, QWidget *popup, const QString &name) {
        settle();
        QRect area = window->frameGeometry();
        if (popup && popup->isVisible())
            area = area.united(popup->frameGeometry());
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, area.x(), area.y(), area.width(), area.height());
        const QString file = output_.filePath(QStringLiteral("%1-%2.png").arg(skin_, name));
        if (!shot.save(file)) {
            miss(QStringLiteral("cannot write %1").arg(file));
            return;
        }
        ++shots_;
        out() << "  " << QFileInfo(file).fileName() << Qt::endl;
    }

    // Opens the context menu of `view` at the centre of `cell` and shoots it over `window`; the
    // menu is closed, or, given `choose`, that action of it triggered after the shot.
    void shootMenu(QWidget *window, QAbstractItemView *view, const QRect &cell, const QString &name,
                   const QString &choose = QString()) {
        QAction *chosen = nullptr;
        bool shown = false;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll.stop();
            shown = true;
            shootScreen(window, menu, name);
            for (QAction *action : menu->actions())
                if (!choose.isEmpty() && action->objectName() == choose)
                    chosen = action;
            menu->close();
        });
        poll.start();
        const QPoint at = cell.center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        poll.stop();
        if (!shown)
            miss(name + QStringLiteral(" menu did not appear"));
        else if (chosen)
            chosen->trigger();
    }

    // Shows the tooltip of the entry at the centre of `cell` as hovering shows it, and shoots it.
    // The tip is then shown directly: without a window manager no window is active, and the
    // toolkit shows a hover's tooltip only on an active one.
    void shootTooltip(QWidget *window, QAbstractItemView *view, const QModelIndex &entry,
                      const QString &name) {
        settle();
        const QPoint at = view->visualRect(entry).center();
        // The question that fills the tooltips, as a resting pointer asks it.
        QHelpEvent ask(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &ask);
        const QString text = entry.data(Qt::ToolTipRole).toString();
        QToolTip::showText(view->viewport()->mapToGlobal(at), text, view->viewport());
        QTest::qWait(400);
        QWidget *tip = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
                tip = w;
        if (!tip) {
            miss(name + QStringLiteral(" tooltip did not appear"));
            return;
        }
        shootScreen(window, tip, name);
        QToolTip::hideText();
    }

    // Shoots the next message box that shows, after the call that shows it has begun, and answers
    // it with `button`.
    void shootNextBox(const QString &name, QMessageBox::StandardButton button) {
        auto *poll = new QTimer;
        poll->setInterval(30);
        QObject::connect(poll, &QTimer::timeout, [this, poll, name, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            settle();
            shoot(box, name);
            answer(box, button);
        });
        poll->start();
    }

    void tagListMenus() {
        main_.pushButton_3->click();
        settle();
        auto *dialog = qobject_cast<add_window *>(main_.form.get());
        if (!dialog || !dialog->isVisible()) {
            miss(QStringLiteral("tag list dialog"));
            return;
        }
        QTableWidget *table = dialog->tableWidget;
        dialog->raise();
        dialog->activateWindow();
        if (table->rowCount() < 3) {
            miss(QStringLiteral("three tags in the sample"));
            return;
        }
        const QRect second = table->visualRect(table->model()->index(1, 0));
        shootTooltip(dialog, table, table->model()->index(1, 0), QStringLiteral("12-tag-tooltip"));
        const QString target = table->item(2, 0)->text();
        // The rename's input dialog, then a rename into another tag: the merge question.
        withModal(
            QStringLiteral("rename"),
            [&] {
                shootMenu(dialog, table, second, QStringLiteral("13-tag-menu"),
                          QStringLiteral("action_rename"));
            },
            [&](QWidget *modal) {
                shoot(modal, QStringLiteral("14-rename"));
                if (auto *input = qobject_cast<QInputDialog *>(modal)) {
                    input->setTextValue(target);
                    // The merge question comes once the input dialog has returned.
                    shootNextBox(QStringLiteral("15-merge"), QMessageBox::No);
                    input->accept();
                } else {
                    modal->close();
                }
            });
        gui::clickCell(table, 1, 0);
        withModal(
            QStringLiteral("delete question"), [&] { dialog->pushButton_2->click(); },
            [&](QWidget *box) {
                shoot(box, QStringLiteral("16-delete-count"));
                answer(box, QMessageBox::No);
            });
        dialog->close();
    }

    void searchMenus() {
        main_.pushButton->click();
        settle();
        auto *search = qobject_cast<search_window *>(main_.form.get());
        if (!search || !search->isVisible()) {
            miss(QStringLiteral("search window"));
            return;
        }
        QListWidget *list = search->listWidget;
        search->raise();
        search->activateWindow();
        if (list->count() > 3) {
            const QRect fourth = list->visualItemRect(list->item(3));
            // A file that moved: the program folder's path.json names it where it no longer is,
            // in every skin.
            JsonData::writeFile(ProgramPaths::file_path(), bytesView(pathsAtStart_));
            withModal(
                QStringLiteral("relocation folder chooser"),
                [&] {
                    shootMenu(search, list, fourth, QStringLiteral("17-file-menu"),
                              QStringLiteral("action_relocate"));
                },
                [&](QWidget *modal) {
                    if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
                        chooser->setDirectory(sample_);
                        // The walk of the small sample is over at once; its notice follows.
                        shootNextBox(QStringLiteral("18-relocated"), QMessageBox::Yes);
                        QMetaObject::invokeMethod(chooser, "accept");
                    } else {
                        modal->close();
                    }
                });
            QTest::qWait(1500);
        } else {
            miss(QStringLiteral("four published files in the sample"));
        }

        search->pushButton_2->click();
        settle();
        if (list->count() > 2) {
            shootTooltip(search, list, list->model()->index(0, 0),
                         QStringLiteral("19-search-tooltip"));
            shootMenu(search, list, list->visualItemRect(list->item(2)),
                      QStringLiteral("20-exclude-menu"), QStringLiteral("action_exclude"));
            clickItem(list, 0);
            search->pushButton_3->click();
            settle();
            shoot(search, QStringLiteral("21-excluded"));
        } else {
            miss(QStringLiteral("three tags in the sample"));
        }
        search->close();
    }

    void miss(const QString &what) {
        ++missed_;
        out() << "  MISSING (" << skin_ << "): " << what << Qt::endl;
    }

    // Runs `trigger`, which opens a modal dialog, and hands the dialog to `handle` once it shows.
    // `handle` must close the dialog.
    void withModal(const QString &what, const std::function<void()> &trigger,
                   const std::function<void(QWidget *)> &handle) {
        bool handled = false;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (handled || !modal || !modal->isVisible())
                return;
            handled = true;
            poll.stop();
            settle();
            handle(modal);
        });
        poll.start();
        trigger();
        poll.stop();
        if (!handled)
            miss(what + QStringLiteral(" did not appear"));
    }

    static void answer(QWidget *modal, QMessageBox::StandardButton button) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QAbstractButton *chosen = box ? box->button(button) : nullptr;
        if (chosen)
            chosen->click();
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    void mainWindow() {
        shoot(&main_, QStringLiteral("01-main"));
        main_.menu->popup(main_.mapToGlobal(QPoint(0, main_.menubar->height())));
        shoot(main_.menu, QStringLiteral("02-skin-menu"));
        main_.menu->hide();
    }

    void tagList() {
        main_.pushButton_3->click();
        settle();
        auto *dialog = qobject_cast<add_window *>(main_.form.get());
        if (!dialog || !dialog->isVisible()) {
            miss(QStringLiteral("tag list dialog"));
            return;
        }
        QTableWidget *table = dialog->tableWidget;
        QLineEdit *edit = dialog->lineEdit;
        clickCell(table, 1, 0);
        typeText(edit, QStringLiteral("新标签"));
        shoot(dialog, QStringLiteral("03-tag-list"));

        // Adding a tag that is listed already brings up a notice.
        const QTableWidgetItem *first = table->item(0, 0);
        edit->setText(first ? first->text() : QString());
        withModal(
            QStringLiteral("notice"), [&] { dialog->pushButton->click(); },
            [&](QWidget *box) {
                shoot(box, QStringLiteral("04-notice"));
                answer(box, QMessageBox::Yes);
            });
        clickCell(table, 0, 0);
        withModal(
            QStringLiteral("delete confirmation"), [&] { dialog->pushButton_2->click(); },
            [&](QWidget *box) {
                shoot(box, QStringLiteral("05-confirm"));
                answer(box, QMessageBox::No);
            });
        dialog->close();
    }

    void folderWindow() {
        main_.pushButton_2->click();
        settle();
        auto *folder = qobject_cast<edit_window *>(main_.form.get());
        if (!folder || !folder->isVisible()) {
            miss(QStringLiteral("folder window"));
            return;
        }
        withModal(
            QStringLiteral("folder chooser"), [&] { folder->pushButton->click(); },
            [&](QWidget *modal) {
                auto *chooser = qobject_cast<QFileDialog *>(modal);
                if (chooser)
                    chooser->setDirectory(sample_);
                shoot(modal, QStringLiteral("06-folder-chooser"));
                if (chooser)
                    QMetaObject::invokeMethod(chooser, "accept"); // a protected slot
                else
                    modal->close();
            });
        clickCell(folder->tableWidget, 0, 0);
        shoot(folder, QStringLiteral("07-folder"));

        folder->pushButton_2->click();
        settle();
        QDialog *editor = folder->form.get();
        if (!editor || !editor->isVisible()) {
            miss(QStringLiteral("file tag editor"));
            folder->close();
            return;
        }
        if (auto *tags = editor->findChild<QTableWidget *>(QStringLiteral("tableWidget"))) {
            doubleClickCell(tags, 0, 0);
            doubleClickCell(tags, 2, 0);
        }
        shoot(editor, QStringLiteral("08-file-tags"));
        editor->close();
        folder->close();
    }

    void searchWindow() {
        main_.pushButton->click();
        settle();
        auto *search = qobject_cast<search_window *>(main_.form.get());
        if (!search || !search->isVisible()) {
            miss(QStringLiteral("search window"));
            return;
        }
        QListWidget *names = search->listWidget;
        QTableWidget *result = search->tableWidget;
        clickItem(names, 0);
        shoot(search, QStringLiteral("09-search-names"));

        search->pushButton_2->click();
        settle();
        clickItem(names, 0);
        search->pushButton_3->click();
        settle();
        clickCell(result, 0, 0);
        shoot(search, QStringLiteral("10-search-tags"));

        doubleClickCell(result, 0, 0);
        settle();
        QDialog *open = search->form.get();
        if (!open || !open->isVisible()) {
            miss(QStringLiteral("open-path dialog"));
        } else {
            shoot(open, QStringLiteral("11-open-path"));
            open->close();
        }
        search->close();
    }

    select_window &main_;
    QString sample_;
    QDir output_;
    QByteArray pathsAtStart_;
    QString skin_;
    int shots_ = 0;
    int missed_ = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 4) { // Qt's own options (-platform ...) may follow
        QTextStream(stderr)
            << "usage: quorvel_screenshots PROGRAM_FOLDER SAMPLE_FOLDER OUTPUT_FOLDER" << Qt::endl;
        return 2;
    }
    // As the program starts: high-density attributes first, then the paths, then the application.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    ProgramPaths::set(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    const QString sample = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QDir output(QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath());
    if (!output.exists() && !QDir().mkpath(output.path())) {
        QTextStream(stderr) << "cannot make " << output.path() << Qt::endl;
        return 2;
    }

    Application app(argc, argv);
    const auto window = Startup::prepare(app);
    window->show();

    int status = 0;
    QTimer::singleShot(0, [&] {
        status = Shooter(*window, sample, output).run();
        window->form.reset();
        app.quit();
    });
    app.exec();
    return status;
}
