#pragma once

#include "platform/form.h"
#include "platform/qt/qt_canvas.h"

#include <QWidget>

#include <map>
#include <memory>

class QDialog;
class QMenuBar;
class QStatusBar;

namespace qvp::qt {

class ClientArea;

// The widgets of one shown form, bound to its control objects.
class QtFormPeer : public FormPeer, public ControlPeer {
public:
    // Builds the window: a QDialog for a modal form, a main window for a modeless one.
    QtFormPeer(Form& form, QWidget* parentWindow, bool modeless);
    // Deletes the window; does not touch the form, which may be gone by then.
    ~QtFormPeer() override;
    // Unbinds the form and its controls from the widgets.
    void detach();

    QWidget* window() const { return window_; }
    QDialog* dialog() const;
    Form& form() const { return form_; }
    // After a user action: a modal form whose handler asked for the end closes.
    void finishIfEnded();

    Canvas& windowCanvas() override;
    Size clientSize() const override;
    Size outerSize() const override;
    void repaintNow() override;
    void controlRemoved(Control& control) override;
    void refresh(Control& control) override;

    // Dialog units of the form's font, in pixels.
    int toPixelsX(int dialogUnits) const;
    int toPixelsY(int dialogUnits) const;
    QPoint clientOrigin() const; // global position of the client area

private:
    void buildControl(Control& control);
    QWidget* buildMenus();
    void place(QWidget* parentWindow);
    void giveFirstFocus();
    void userAction(const std::function<void()>& action);

    Form& form_;
    bool modeless_;
    QWidget* window_ = nullptr; // owned here
    ClientArea* client_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::map<const Control*, QWidget*> widgets_;
    ImageCanvas canvas_;
    QFont font_;
    int charWidth_ = 1;
    int charHeight_ = 1;
    // The program is setting a widget, or the form has gone: signals are not the user's.
    bool updating_ = false;
};

} // namespace qvp::qt
