// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BoardAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include <array>
#include <memory>

namespace dorvash {

namespace {

// Presents a board widget to assistive technology as a table of 64 cells. InstallBoardAccessible
// attaches a NamerHolder to the widget, and BoardFactory makes a BoardInterface only for widgets
// that have one. Cells are created on demand and ask their board for name, place and focus, which
// it derives from the widget and the holder. ShowCursorSquare stores the keyboard's square there
// and reports the focus change. Columns and rows count from 1, while indexes run from 0 to 63, row
// by row.
constexpr const char* kNamer = "dorvashSquareNamer";

using SquareNamer = std::function<QString(int, int)>;

// The namer lives on the board widget itself, so every interface made for it finds it.
struct NamerHolder : QObject {
    // The board becomes the QObject parent, so the holder is deleted along with it.
    explicit NamerHolder(QWidget* board, SquareNamer namer)
        : QObject(board), Name(std::move(namer)) {
        setObjectName(QLatin1String(kNamer));
    }
    SquareNamer Name;
    // The keyboard's square (index 0..63), or -1 while it is not shown.
    int Cursor = -1;
};

// NamerHolder has no Q_OBJECT, so the object name is what identifies it; no other direct child of
// the board may use that name.
NamerHolder* HolderOf(const QWidget* board) {
    return board->findChild<NamerHolder*>(QLatin1String(kNamer), Qt::FindDirectChildrenOnly);
}

class BoardInterface;

// One square: a cell of the board's table.
class SquareInterface : public QAccessibleInterface {
public:
    SquareInterface(BoardInterface* board, int column, int row)
        : board_(board), column_(column), row_(row) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;

private:
    // Not owned; the board's interface removes its cells when it is destroyed, so this pointer
    // does not outlive it.
    BoardInterface* board_;
    int column_;
    int row_;
};

class BoardInterface : public QAccessibleWidget {
public:
    explicit BoardInterface(QWidget* board) : QAccessibleWidget(board, QAccessible::Table) {}
    ~BoardInterface() override {
        // Only cells that were asked for have an id; 0 marks the rest.
        for (QAccessible::Id id : ids_) {
            if (id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    int childCount() const override { return 64; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= 64) {
            return nullptr;
        }
        auto& id = ids_[static_cast<std::size_t>(index)];
        if (id == 0) {
            // Registered once and then found by id, so repeated calls return the same cell. Index
            // 10 becomes column 3, row 2.
            id = QAccessible::registerAccessibleInterface(new SquareInterface(
                const_cast<BoardInterface*>(this), index % 8 + 1, index / 8 + 1));
        }
        return QAccessible::accessibleInterface(id);
    }
    // Compares only with cells made so far and creates none; a pointer that matches none of them
    // gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < 64; ++index) {
            if (ids_[static_cast<std::size_t>(index)] != 0 &&
                QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(index)]) == child) {
                return index;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QRect area = rect();
        // The size test also keeps the divisions below from dividing by zero.
        if (!area.contains(x, y) || area.width() < 8 || area.height() < 8) {
            return nullptr;
        }
        // Gives 0 to 7 for a point inside: at 399 of a width of 400, 3192 / 400 is 7.
        const int column = (x - area.left()) * 8 / area.width();
        const int row = (y - area.top()) * 8 / area.height();
        return child(row * 8 + column);
    }

    QString SquareName(int column, int row) const {
        const auto* holder = HolderOf(widget());
        return holder != nullptr && holder->Name ? holder->Name(column, row) : QString();
    }
    // The cursor's square while the board has the focus, or -1.
    int FocusedSquare() const {
        const auto* holder = HolderOf(widget());
        return holder != nullptr && widget()->hasFocus() ? holder->Cursor : -1;
    }
    QAccessibleInterface* focusChild() const override {
        const int square = FocusedSquare();
        return square >= 0 ? child(square) : nullptr;
    }
    QRect SquareRect(int column, int row) const {
        const QRect area = rect();
        // Multiplying before dividing spreads the leftover pixels over the board: at a width of
        // 403, column 8 starts at 352 rather than 350.
        return {area.left() + (column - 1) * area.width() / 8,
                area.top() + (row - 1) * area.height() / 8, area.width() / 8, area.height() / 8};
    }

private:
    mutable std::array<QAccessible::Id, 64> ids_{};
};

bool SquareInterface::isValid() const {
    return board_->isValid();
}
QWindow* SquareInterface::window() const {
    return board_->window();
}
QAccessibleInterface* SquareInterface::parent() const {
    return board_;
}
QAccessible::State SquareInterface::state() const {
    QAccessible::State s;
    s.focusable = true;
    // The same index that child() uses; the -1 for no focus matches no cell.
    s.focused = board_->FocusedSquare() == (row_ - 1) * 8 + (column_ - 1);
    return s;
}
QString SquareInterface::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? board_->SquareName(column_, row_) : QString();
}
QRect SquareInterface::rect() const {
    return board_->SquareRect(column_, row_);
}

QAccessibleInterface* BoardFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Qt offers the factory other objects too, and null leaves those to other factories. The
    // holder must therefore be attached before Qt asks for the board's interface.
    if (widget == nullptr || HolderOf(widget) == nullptr) {
        return nullptr;
    }
    return new BoardInterface(widget);
}

} // namespace

void InstallBoardAccessible(QWidget* board, std::function<QString(int, int)> name) {
    // The static makes the factory register once, however many boards are set up.
    static const bool installed = (QAccessible::installFactory(BoardFactory), true);
    (void)installed;
    new NamerHolder(board, std::move(name));
}

void ShowCursorSquare(QWidget* board, int column, int row) {
    NamerHolder* holder = HolderOf(board);
    if (holder == nullptr) {
        return;
    }
    // Anything outside 1 to 8 clears the cursor; column 5, row 2 gives 12. It is stored before the
    // event goes out, so a reader that asks for the focused cell in reply gets the new square.
    holder->Cursor =
        column >= 1 && column <= 8 && row >= 1 && row <= 8 ? (row - 1) * 8 + column - 1 : -1;
    if (holder->Cursor >= 0 && board->hasFocus()) {
        // The focus moves to the cell: a screen reader reads its name.
        QAccessibleEvent event(board, QAccessible::Focus);
        // Names the cell by its child() index, so both must number the squares alike.
        event.setChild(holder->Cursor);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace dorvash
