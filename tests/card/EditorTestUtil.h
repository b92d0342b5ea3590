#pragma once
// The card editor in a test host: its dialogs and menus answered from a script, as the user
// would answer them, and small helpers to find what the palette made.
#include "../common/ScriptedServices.h"
#include "CardTestUtil.h"
#include "card/uCardModal.h"
#include "card/uCardText.h"
#include "card/ufmCard.h"
#include "card/ufrm2Items.h"
#include "card/ufrm2Itemsbig.h"
#include "card/ufrmImageEx.h"
#include "card/ufrmText.h"
#include "common/UiWait.h"
#include "core/uFontManager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace cardtest
{

using Answer = std::function<int(QDialog &)>;

// Answers the editor's modal dialogs and popup menus in order and records what was shown. A
// dialog without an answer left fails the test and is cancelled; a menu without one is closed
// without a choice.
class ScriptedModals
{
  public:
    ScriptedModals()
    {
        previousModal_ = SetModalRunner([this](QDialog &d) { return run(d); });
        previousMenu_ = SetMenuRunner([this](QMenu &m, const QPoint &) { popup(m); });
    }
    ~ScriptedModals()
    {
        SetModalRunner(previousModal_);
        SetMenuRunner(previousMenu_);
    }
    ScriptedModals(const ScriptedModals &) = delete;
    ScriptedModals &operator=(const ScriptedModals &) = delete;

    void answer(Answer a) { answers_.push_back(std::move(a)); }
    // The entry (objectName) the next menu chooses; empty closes it without a choice.
    void choose(const QString &entry) { choices_.push_back(entry); }
    size_t unanswered() const { return answers_.size() + choices_.size(); }

    std::vector<QString> dialogs; // objectNames, in the order shown
    std::vector<QString> menus;
    std::vector<QStringList> menuEntries; // the visible entries of each menu shown

  private:
    int run(QDialog &d)
    {
        dialogs.push_back(d.objectName());
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
            return QDialog::Rejected;
        }
        const Answer a = answers_.front();
        answers_.pop_front();
        return a(d);
    }
    void popup(QMenu &m)
    {
        menus.push_back(m.objectName());
        QStringList visible;
        for (const QAction *a : m.actions())
            if (a->isVisible())
                visible << a->objectName();
        menuEntries.push_back(visible);
        if (choices_.empty())
            return;
        const QString name = choices_.front();
        choices_.pop_front();
        if (name.isEmpty())
            return;
        auto *entry = m.findChild<QAction *>(name);
        if (!entry) {
            ADD_FAILURE() << "no entry " << name.toStdString() << " in "
                          << m.objectName().toStdString();
            return;
        }
        entry->trigger();
    }

    std::deque<Answer> answers_;
    std::deque<QString> choices_;
    TModalRunner previousModal_;
    TMenuRunner previousMenu_;
};

inline int cancel(QDialog &)
{
    return QDialog::Rejected;
}

// TfrmText: the text typed into the memo, then OK.
inline Answer typeText(const QString &text)
{
    return [text](QDialog &d) {
        auto &dialog = dynamic_cast<TfrmText &>(d);
        dialog.Memo1->setPlainText(text);
        return static_cast<int>(QDialog::Accepted);
    };
}

// Tfrm2Items or Tfrm2Itemsbig: the prefix left as offered (or replaced), the value typed, OK.
inline Answer typeValue(const QString &value, std::optional<QString> prefix = std::nullopt)
{
    return [=](QDialog &d) {
        auto &dialog = dynamic_cast<TPrefixValueDialog &>(d);
        if (prefix)
            dialog.Edit1->setText(*prefix);
        if (auto *one = dynamic_cast<Tfrm2Items *>(&d))
            one->Edit2->setText(value);
        else
            dynamic_cast<Tfrm2Itemsbig &>(d).Memo1->setPlainText(value);
        return static_cast<int>(QDialog::Accepted);
    };
}

// The picker hands back these picture bytes.
inline Answer pickPicture(const QByteArray &bytes)
{
    return [bytes](QDialog &d) {
        dynamic_cast<TfrmImageEx &>(d).SetPictureData(bytes);
        return static_cast<int>(QDialog::Accepted);
    };
}

// The picker opens the file as "打开" would, then OK.
inline Answer openInPicker(const QString &path)
{
    return [path](QDialog &d) {
        dynamic_cast<TfrmImageEx &>(d).OpenFile(path);
        return static_cast<int>(QDialog::Accepted);
    };
}

// An editor in a window of its design size, fonts known, its dialogs scripted.
struct EditorHost {
    QStringList savedFonts = KnownFonts;
    quillet::test::ScriptedServices services;
    ScriptedModals modals;
    TfmCard editor;

    explicit EditorHost(QSize size = {785, 560})
    {
        KnownFonts = {QStringLiteral("宋体"), QStringLiteral("微软雅黑"), QStringLiteral("黑体")};
        editor.resize(size);
        editor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor, quillet::test::kEventWaitMs));
    }
    ~EditorHost()
    {
        EXPECT_EQ(modals.unanswered(), 0u) << "a scripted dialog or menu never opened";
        editor.ClearCard();
        KnownFonts = savedFonts;
    }

    TECard *card() const { return editor.Card(); }
    TCardSide *side(int i = 0) const { return card()->Sides[i]; }
    TsuiImageButton *button(const char *name) const
    {
        return editor.findChild<TsuiImageButton *>(QString::fromLatin1(name));
    }
    // Presses a palette button as the user does; the second column is opened first when needed.
    void press(const char *name)
    {
        TsuiImageButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        if (!b->isVisible() && editor.Label1Tag == 0)
            editor.Label1Click();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The items of a side of a kind, in the side's order.
    std::vector<TCardItem *> items(int kind, int sideIndex = 0) const
    {
        std::vector<TCardItem *> out;
        for (TCardItem *it : side(sideIndex)->Items)
            if (it->Kind == kind)
                out.push_back(it);
        return out;
    }
    TCardText *text(int kind, int sideIndex = 0) const
    {
        const auto found = items(kind, sideIndex);
        return found.empty() ? nullptr : dynamic_cast<TCardText *>(found.front());
    }
    // Paints the sides, as the window system would between two user actions.
    void render()
    {
        QApplication::processEvents();
        for (TCardSide *s : card()->Sides)
            s->RenderBuffer();
    }
    QWidget *view(int i = 0) const { return side(i)->Window(); }
    QPoint inside(const TCardItem *it) const
    {
        return QPoint(it->Left() + it->Width() / 2, it->Top() + it->Height() / 2);
    }
    // Press at `from`, move the held button through `via`, release at the last point.
    void drag(QPoint from, std::initializer_list<QPoint> via, Qt::KeyboardModifiers mods = {},
              Qt::MouseButton button = Qt::LeftButton, int sideIndex = 0)
    {
        render();
        QTest::mouseMove(view(sideIndex), from);
        QTest::mousePress(view(sideIndex), button, mods, from);
        render();
        QPoint last = from;
        for (QPoint p : via) {
            QTest::mouseEvent(QTest::MouseMove, view(sideIndex), Qt::NoButton, mods, p);
            render();
            last = p;
        }
        QTest::mouseRelease(view(sideIndex), button, mods, last);
        render();
    }
    // A double click as the window system delivers it: press, release, the second press (the
    // double click), release.
    void doubleClick(const TCardItem *it, int sideIndex = 0)
    {
        render();
        const QPoint at = inside(it);
        QTest::mouseMove(view(sideIndex), at);
        QTest::mousePress(view(sideIndex), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view(sideIndex), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view(sideIndex), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view(sideIndex), Qt::LeftButton, {}, at);
        render();
    }
    void click(const TCardItem *it, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {}, int sideIndex = 0)
    {
        render();
        QTest::mouseMove(view(sideIndex), inside(it));
        QTest::mouseClick(view(sideIndex), button, mods, inside(it));
        render();
    }
};

} // namespace cardtest
