#pragma once
// The References List window: the eleven references by name; VIEW, Enter or a double click
// opens the browser on the highlighted one in show mode; CLOSE (or Esc) closes the window.
// Not modal; every request opens another one.

#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

namespace reference::ui {

class ref_list : public QWidget {
    Q_OBJECT
public:
    // `browse`: opens the browser on an identifier with its mode marker.
    explicit ref_list(std::function<void(const std::string& id)> browse, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    // Opens row i (from 1); 0 does nothing.
    void start_ref(int i);
    // The highlighted row, from 1; 0 when none is.
    int highlighted() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const std::string&)> browse_;
    QListWidget* list_;
    QPushButton* view_;
    QPushButton* close_;
    bool placed_ = false;
};

}  // namespace reference::ui
