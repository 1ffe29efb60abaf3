/*
 * Builds and runs the Qt window of a Form. QtFormPeer wraps a ClientArea in a QMainWindow for the
 * modeless form or a QDialog for a modal one, sizes everything from dialog units measured on the
 * form's font, and makes one widget per control. Data flows both ways. A widget's user signals go
 * to the control's userSet calls and to the form's handlers through userAction, which afterwards
 * closes the dialog if a handler asked to end it. Program changes reach widgets through refresh,
 * which sets updating_ so that the signals it causes are not taken for user input. detach cuts
 * every link before the controls go.
 */
#include "platform/qt/qt_form.h"

#include "platform/qt/text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QValidator>

namespace qvp::qt {

// The client area: holds the controls at their places and paints from the window canvas.
class ClientArea : public QWidget {
public:
    // A modeless form's client area shows its window canvas; a dialog's shows its controls.
    ClientArea(Form& form, ImageCanvas& canvas, bool showsCanvas)
        : form_(form), canvas_(canvas), showsCanvas_(showsCanvas) {}

protected:
    // Each paint first grows the canvas to the widget, lets the form draw into it, then copies the
    // whole image to the screen.
    void paintEvent(QPaintEvent*) override {
        if (!showsCanvas_)
            return;
        canvas_.ensureSize({width(), height()});
        form_.paintRequested();
        QPainter painter(this);
        painter.drawImage(0, 0, canvas_.image());
    }

private:
    Form& form_;
    ImageCanvas& canvas_;
    bool showsCanvas_;
};

namespace {

// Keys and the close box go to the form: Esc is the cancel button, the close box is not.
template <class Base> class FormWindow : public Base {
public:
    FormWindow(QtFormPeer& peer, QWidget* parent) : Base(parent), peer_(peer) {}

protected:
    // Esc, Enter and F1 are handled here, so QDialog's own key handling never rejects the dialog
    // or presses a button itself.
    void keyPressEvent(QKeyEvent* event) override {
        Form& form = peer_.form();
        switch (event->key()) {
        case Qt::Key_Escape:
            act([&] { form.pressEscape(); });
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            act([&] { form.pressEnter(); });
            return;
        case Qt::Key_F1:
            act([&] { form.pressHelpKey(); });
            return;
        default:
            Base::keyPressEvent(event);
        }
    }
    void closeEvent(QCloseEvent* event) override {
        // Qt never closes the window by itself; whether it closes is left to the form's close-box
        // handler.
        event->ignore();
        act([&] { peer_.form().pressCloseBox(); });
    }
    // Hover hints come from the menu's select handlers; Qt's empty status tips would wipe them.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::StatusTip)
            return true;
        return Base::event(event);
    }

private:
    // A handler may delete this window. The QPointer is then null, and finishIfEnded is skipped.
    void act(const std::function<void()>& action) {
        QPointer<QWidget> alive(this);
        action();
        if (alive)
            peer_.finishIfEnded();
    }
    QtFormPeer& peer_;
};

class ModalWindow : public FormWindow<QDialog> {
public:
    using FormWindow::FormWindow;
    // Esc reaches QDialog::reject without going through keyPressEvent too, so reject must do
    // nothing.
    void reject() override {} // only the form's handlers end it
};

using ModelessWindow = FormWindow<QMainWindow>;

// Typing limits and masks on what the user types; text set by the program is not checked.
class TypingValidator : public QValidator {
public:
    explicit TypingValidator(const TextBox& box, QObject* parent) : QValidator(parent), box_(box) {}
    State validate(QString& input, int&) const override {
        // Invalid makes the QLineEdit drop the keystroke, leaving its text as it was.
        return box_.acceptsTyping(box_.text(), fromQControlText(box_.resource(), input))
                   ? Acceptable
                   : Invalid;
    }

private:
    const TextBox& box_;
};

QColor qtColour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// Multi-line texts have CR LF line ends in the program, "\n" in Qt.
QString withoutCarriageReturns(const std::string& text) {
    // For example, "a\r\nb" becomes "a\nb".
    QString result = toQString(text);
    result.remove(QChar('\r'));
    return result;
}

QString menuText(const MenuItemResource& item) {
    return toQString(item.text);
}

// Enter in a multi-line box that does not want it presses the default button, as elsewhere.
class EnterPressesDefault : public QObject {
public:
    EnterPressesDefault(QtFormPeer& peer, QObject* parent) : QObject(parent), peer_(peer) {}

protected:
    // Taking the key event keeps the box from inserting a line break; the dialog ends at once if
    // the default button's handler asked for that.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                peer_.form().pressEnter();
                peer_.finishIfEnded();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QtFormPeer& peer_;
};

// The substitute fonts are wider than the ones the dialog units were laid out for: a one-line
// caption that would be cut grows to the right (or both ways when centred) instead.
void fitText(QWidget& widget, const ControlResource& resource) {
    // For example, a 60 px caption that needs 80 px has 20 px extra. Centred, its left edge moves
    // 10 px left, not past 0, and the widget becomes 80 px wide.
    const int needed = widget.sizeHint().width();
    QRect place = widget.geometry();
    if (needed <= place.width())
        return;
    const int extra = needed - place.width();
    if (resource.centred)
        place.setLeft(std::max(place.left() - extra / 2, 0));
    place.setWidth(needed);
    widget.setGeometry(place);
}

} // namespace

QtFormPeer::QtFormPeer(Form& form, QWidget* parentWindow, bool modeless)
    : form_(form), modeless_(modeless), canvas_(Size{1, 1}), font_(fontFor(form.resource().font)) {
    QFontMetrics metrics(font_);
    // The average width of the 52 letters, as dialog base units are measured; a font's own
    // average (from its metrics table) is narrower than running text and leaves labels too
    // short for their captions.
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Half the 52-letter width, divided by 26 and then rounded. For example, 338 px gives 338/26 =
    // 13, and (13+1)/2 = 7, so the average of 6.5 rounds up to 7.
    charWidth_ = std::max((letters / 26 + 1) / 2, 1);
    charHeight_ = std::max(metrics.height(), 1);

    const FormResource& resource = form.resource();
    // Dialog units are quarters of a character's width across and eighths of its height down.
    QSize clientSize(toPixelsX(resource.rect.width), toPixelsY(resource.rect.height));
    canvas_.ensureSize({clientSize.width(), clientSize.height()});
    client_ = new ClientArea(form, canvas_, modeless);
    client_->setObjectName("ClientArea");
    client_->setFont(font_);
    if (resource.background) {
        QPalette palette = client_->palette();
        palette.setColor(QPalette::Window, qtColour(*resource.background));
        client_->setPalette(palette);
    }

    // The modeless form is a top-level main window with no parent: the client area is its central
    // widget and the menu bar sits above it.
    if (modeless) {
        auto* window = new ModelessWindow(*this, nullptr);
        window->setCentralWidget(client_);
        if (QWidget* menus = buildMenus())
            window->setMenuWidget(menus);
        window_ = window;
    } else {
        // A modal form is a dialog over `parentWindow`. A margin-free layout stacks any menu bar
        // above the client area, and the dialog keeps one fixed size unless the resource is
        // sizeable.
        auto* dialog = new ModalWindow(*this, parentWindow);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (QWidget* menus = buildMenus())
            layout->setMenuBar(menus);
        layout->addWidget(client_);
        if (!resource.sizeable)
            layout->setSizeConstraint(QLayout::SetFixedSize);
        window_ = dialog;
    }
    window_->setObjectName(toQString(resource.name));
    window_->setWindowTitle(toQString(resource.caption));
    window_->setFont(font_);
    client_->setMinimumSize(clientSize);
    if (modeless) // the window itself takes the focus, not the first of its boxes
        client_->setFocusPolicy(Qt::StrongFocus);
    if (!resource.sizeable)
        client_->setFixedSize(clientSize);

    // Group boxes first, so that the option buttons they frame lie above them.
    for (Control* control : form.controls())
        if (control->kind() == ControlKind::GroupBox)
            buildControl(*control);
    for (Control* control : form.controls())
        if (control->kind() != ControlKind::GroupBox)
            buildControl(*control);
    // From here on the form reaches the canvas and the sizes through this peer.
    form.attachPeer(this);
    window_->adjustSize();
    // The main window gets at least its minimum size. A dialog gets its first focus here, while it
    // is still hidden.
    if (modeless)
        window_->resize(window_->sizeHint().expandedTo(window_->minimumSizeHint()));
    else
        giveFirstFocus();
    place(parentWindow);
}

// The window owns, as Qt children, the client area, the control widgets, the menus and any status
// bar, so deleting it deletes them all.
QtFormPeer::~QtFormPeer() {
    delete window_;
}

void QtFormPeer::detach() {
    for (Control* control : form_.controls())
        control->attachPeer(nullptr);
    form_.attachPeer(nullptr);
    widgets_.clear();
    // updating_ is never reset, so signals during teardown are dropped by every handler that
    // checks it.
    updating_ = true; // from now on no widget signal reaches the form or its controls
}

QDialog* QtFormPeer::dialog() const {
    return qobject_cast<QDialog*>(window_);
}

// Integer division truncates. For example, 40 units with a 6 px character width give 40·6/4 = 60
// px.
int QtFormPeer::toPixelsX(int dialogUnits) const {
    return dialogUnits * charWidth_ / 4;
}

int QtFormPeer::toPixelsY(int dialogUnits) const {
    return dialogUnits * charHeight_ / 8;
}

QPoint QtFormPeer::clientOrigin() const {
    return client_->mapToGlobal(QPoint(0, 0));
}

// A form goes where its resource says, then moves as little as needed to lie on the screen the
// main window is on: a modal form off the screen would leave the program unusable.
void QtFormPeer::place(QWidget* parentWindow) {
    const FormResource& resource = form_.resource();
    QRect frame = window_->frameGeometry();
    QScreen* screen = parentWindow ? parentWindow->screen() : QGuiApplication::primaryScreen();
    // When Qt reports no screen, a 1024×768 area stands in for it.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Resource coordinates count from the parent's client area when it has one, otherwise from the
    // parent window's top-left corner.
    if (resource.placement == Placement::AtParentClient && parentWindow) {
        auto* parentClient = parentWindow->findChild<QWidget*>("ClientArea");
        QPoint origin = (parentClient ? parentClient : parentWindow)->mapToGlobal(QPoint(0, 0));
        frame.moveTopLeft(origin + QPoint(toPixelsX(resource.rect.x), toPixelsY(resource.rect.y)));
    } else {
        frame.moveCenter(parentWindow ? parentWindow->frameGeometry().center()
                                      : available.center());
    }
    // Before the form is shown its frame holds no title bar or border yet; the main window's
    // tell how large they will be.
    QMargins decoration;
    // Without a parent window the margins stay zero, and the form is kept on the screen by its
    // bare frame.
    if (parentWindow) {
        const QRect outer = parentWindow->frameGeometry();
        const QRect inner = parentWindow->geometry();
        decoration = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                              outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QRect outer = frame.marginsAdded(decoration);
    const Point kept =
        keptInside({outer.x(), outer.y(), outer.width(), outer.height()},
                   {available.x(), available.y(), available.width(), available.height()});
    window_->move(kept.x, kept.y); // a window moves by its frame
}

// Without it the window system would focus the first control, often the OK button, and what
// the user types at once would be lost. The text is selected, so that typing replaces it.
void QtFormPeer::giveFirstFocus() {
    // Only a single-line box is focused: a multi-line one is a QTextEdit, which this findChild
    // does not match.
    const ControlResource* box = form_.resource().firstTypingBox();
    if (!box)
        return;
    if (auto* edit = client_->findChild<QLineEdit*>(toQString(box->name))) {
        edit->selectAll();
        edit->setFocus();
    }
}

QWidget* QtFormPeer::buildMenus() {
    const auto& items = form_.resource().menu;
    if (items.empty())
        return nullptr;
    auto* bar = new QMenuBar;
    bar->setObjectName("MenuBar");
    // The lambda calls itself for each submenu, and a lambda can only do that through a named
    // std::function.
    std::function<void(QWidget*, const std::vector<MenuItemResource>&)> add =
        [&](QWidget* into, const std::vector<MenuItemResource>& entries) {
            for (const auto& item : entries) {
                // An item with children becomes a submenu named Menu<id>; any other item becomes
                // an action named MenuItem<id>.
                if (!item.items.empty()) {
                    auto* popup = new QMenu(menuText(item), into);
                    popup->setObjectName(QString("Menu%1").arg(item.id));
                    add(popup, item.items);
                    into->addAction(popup->menuAction());
                    continue;
                }
                auto* action = new QAction(menuText(item), into);
                action->setObjectName(QString("MenuItem%1").arg(item.id));
                const int id = item.id;
                // A choice runs like any user action and may end a dialog. A hover goes straight
                // to the select handler, because it must not end anything.
                QObject::connect(action, &QAction::triggered, into, [this, id] {
                    userAction([this, id] { form_.chooseMenuItem(id); });
                });
                QObject::connect(action, &QAction::hovered, into, [this, id] {
                    if (!updating_)
                        form_.highlightMenuItem(id);
                });
                into->addAction(action);
            }
        };
    add(bar, items);
    return bar;
}

void QtFormPeer::userAction(const std::function<void()>& action) {
    // Signals that refresh causes, and any signal after detach, never reach the form.
    if (updating_)
        return;
    action();
    finishIfEnded();
}

void QtFormPeer::finishIfEnded() {
    // Only a modal form closes here. The visibility check keeps done from running on a dialog that
    // is not shown, and from running again once it has closed, since done hides the dialog.
    if (!modeless_ && form_.endRequested())
        if (QDialog* shown = dialog(); shown && shown->isVisible())
            shown->done(form_.result());
}

// Every widget except the status bar is placed on the client area at its resource rectangle.
void QtFormPeer::buildControl(Control& control) {
    const ControlResource& resource = control.resource();
    QWidget* widget = nullptr;
    switch (resource.kind) {
    case ControlKind::TextBox:
    case ControlKind::MaskedTextBox:
    case ControlKind::RichTextBox: {
        auto& box = static_cast<TextBox&>(control);
        // A RichTextBox is shown as a read-only plain-text box.
        if (resource.multiLine || resource.kind == ControlKind::RichTextBox) {
            auto* edit = new QTextEdit(client_);
            edit->setAcceptRichText(false);
            edit->setReadOnly(resource.readOnly || resource.kind == ControlKind::RichTextBox);
            edit->setVerticalScrollBarPolicy(resource.verticalScroll ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
            edit->setFrameShape(resource.border || resource.verticalScroll ? QFrame::StyledPanel
                                                                           : QFrame::NoFrame);
            edit->setTabChangesFocus(true);
            // Only an editable box that does not want Return gets the filter that turns Enter into
            // the default button.
            if (!resource.wantReturn && !edit->isReadOnly())
                edit->installEventFilter(new EnterPressesDefault(*this, edit));
            QObject::connect(edit, &QTextEdit::textChanged, edit, [this, edit, &box] {
                if (updating_)
                    return;
                QString lines = edit->toPlainText();
                // The model keeps CR LF line ends, so Qt's "\n" is converted back before checking.
                lines.replace('\n', "\r\n");
                std::string typed = fromQString(lines);
                if (box.acceptsTyping(box.text(), typed)) {
                    box.userSetText(std::move(typed));
                } else {
                    // A refused change is undone by writing the model's text back into the box.
                    refresh(box);
                }
            });
            widget = edit;
        } else {
            auto* edit = new QLineEdit(client_);
            edit->setReadOnly(resource.readOnly);
            edit->setValidator(new TypingValidator(box, edit));
            if (resource.centred)
                edit->setAlignment(Qt::AlignCenter);
            // textEdited fires only on typing, not on setText, so refresh never feeds text back
            // through here.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, &box](const QString& text) {
                if (!updating_)
                    box.userSetText(fromQControlText(box.resource(), text));
            });
            widget = edit;
        }
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(client_);
        label->setWordWrap(resource.wordWrap);
        label->setAlignment((resource.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(client_);
        // Enter is handled by the form through pressEnter, so Qt must not make a button the
        // dialog's default.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, button, [this, &control] {
            userAction([this, &control] { form_.runClickHandler(control); });
        });
        widget = button;
        break;
    }
    case ControlKind::CheckBox: {
        auto* check = new QCheckBox(client_);
        QObject::connect(check, &QCheckBox::clicked, check, [this, &control](bool checked) {
            userAction([this, &control, checked] {
                static_cast<CheckBox&>(control).userSetChecked(checked);
                form_.runClickHandler(control);
            });
        });
        widget = check;
        break;
    }
    case ControlKind::OptionButton: {
        auto* option = new QRadioButton(client_);
        option->setAutoExclusive(false); // the control objects keep the groups
        QObject::connect(option, &QRadioButton::clicked, option, [this, &control, option](bool) {
            userAction([this, &control, option] {
                // A non-exclusive radio button turns off when it is clicked again, so it is forced
                // back on: clicking an option always selects it.
                option->setChecked(true);
                static_cast<OptionButton&>(control).userSetChecked(true);
                form_.runClickHandler(control);
            });
        });
        widget = option;
        break;
    }
    case ControlKind::GroupBox:
        widget = new QGroupBox(client_);
        break;
    case ControlKind::ListBox: {
        auto* list = new QListWidget(client_);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Rows changed by refresh arrive while updating_ is set and are ignored; a row of -1 means
        // nothing is selected.
        QObject::connect(list, &QListWidget::currentRowChanged, list, [this, &control](int row) {
            if (!updating_)
                static_cast<ListBox&>(control).userSelect(row);
        });
        widget = list;
        break;
    }
    case ControlKind::ProgressBar:
        widget = new QProgressBar(client_);
        break;
    case ControlKind::PictureBox: {
        auto* frame = new QFrame(client_);
        frame->setFrameShape(QFrame::NoFrame);
        widget = frame;
        break;
    }
    case ControlKind::StatusBar: {
        // The status bar sits outside the client area: it becomes the main window's status bar, or
        // it is added under the client area in a dialog's layout. Its resource rectangle is not
        // used.
        auto* bar = new QStatusBar;
        bar->setSizeGripEnabled(true);
        if (auto* main = qobject_cast<QMainWindow*>(window_))
            main->setStatusBar(bar);
        else if (auto* layout = qobject_cast<QVBoxLayout*>(window_->layout()))
            layout->addWidget(bar);
        statusBar_ = bar;
        widget = bar;
        break;
    }
    }
    // The designer name becomes the object name, which giveFirstFocus and place find widgets by.
    widget->setObjectName(toQString(resource.name));
    if (resource.kind != ControlKind::StatusBar)
        widget->setGeometry(toPixelsX(resource.rect.x), toPixelsY(resource.rect.y),
                            toPixelsX(resource.rect.width), toPixelsY(resource.rect.height));
    if (!resource.font.empty())
        widget->setFont(fontFor(resource.font));
    if (resource.background) {
        QPalette palette = widget->palette();
        // Base colours edit fields and lists, Window colours everything else; widgets such as
        // labels paint it only with auto-fill.
        palette.setColor(QPalette::Base, qtColour(*resource.background));
        palette.setColor(QPalette::Window, qtColour(*resource.background));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    // The widget is registered first, because refresh looks it up.
    widgets_[&control] = widget;
    control.attachPeer(this);
    refresh(control);
}

void QtFormPeer::refresh(Control& control) {
    auto it = widgets_.find(&control);
    if (it == widgets_.end())
        return;
    QWidget* widget = it->second;
    const QString text = toQControlText(control.resource(), control.text());
    // Any signal that setText, setChecked, clear or setCurrentRow cause in this method sees
    // updating_ and is ignored.
    updating_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Setting the text only when it differs leaves the caret and selection of a box being
        // typed in where they are.
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        QString plain = withoutCarriageReturns(control.text());
        if (edit->toPlainText() != plain) {
            edit->setPlainText(plain);
            // setPlainText drops block formats, so centring is applied again to the whole new
            // text.
            if (control.resource().centred) {
                QTextCursor cursor(edit->document());
                cursor.select(QTextCursor::Document);
                QTextBlockFormat centred;
                centred.setAlignment(Qt::AlignHCenter);
                cursor.mergeBlockFormat(centred);
            }
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
        if (!control.resource().wordWrap)
            fitText(*widget, control.resource());
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setText(text);
        fitText(*widget, control.resource());
        check->setChecked(static_cast<CheckBox&>(control).checked());
    } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
        option->setText(text);
        fitText(*widget, control.resource());
        option->setChecked(static_cast<OptionButton&>(control).checked());
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        auto& model = static_cast<ListBox&>(control);
        // The list is rebuilt from the model each time, and then the model's selection is set
        // again.
        list->clear();
        for (const auto& entry : model.entries())
            list->addItem(toQString(entry));
        list->setCurrentRow(model.selectedIndex());
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        auto& model = static_cast<ProgressBar&>(control);
        bar->setRange(model.minimum(), model.maximum());
        bar->setValue(model.position());
        bar->repaint(); // steps compute on the window thread: no event loop runs meanwhile
    } else if (auto* status = qobject_cast<QStatusBar*>(widget)) {
        status->showMessage(text);
        status->repaint();
    }
    updating_ = false;
}

// A control without a widget is ignored. Otherwise the widget is deleted, and the status bar
// pointer is cleared, so nothing points at the deleted widget.
void QtFormPeer::controlRemoved(Control& control) {
    auto it = widgets_.find(&control);
    if (it == widgets_.end())
        return;
    control.attachPeer(nullptr);
    if (it->second == statusBar_)
        statusBar_ = nullptr;
    delete it->second;
    widgets_.erase(it);
}

Canvas& QtFormPeer::windowCanvas() {
    // The canvas grows to the current client size before the form draws on it; it never shrinks.
    canvas_.ensureSize(clientSize());
    return canvas_;
}

Size QtFormPeer::clientSize() const {
    return {client_->width(), client_->height()};
}

Size QtFormPeer::outerSize() const {
    QRect frame = window_->frameGeometry();
    return {frame.width(), frame.height()};
}

void QtFormPeer::repaintNow() {
    // repaint paints at once, which runs ClientArea::paintEvent and so the form's paint handler
    // before this returns.
    client_->repaint();
}

} // namespace qvp::qt
