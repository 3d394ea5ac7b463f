#pragma once
// The password window: one field of 10 characters, upper case; Enter checks the entry,
// Esc refuses at once. A wrong entry shows "The Password Is Not Correct ..." for 2
// seconds (or until a key) before the window closes.

#include <QDialog>
#include <string>

class QLineEdit;
class QTimer;

namespace app {

class passw : public QDialog {
    Q_OBJECT
public:
    // `stored` is the level's password as the settings hold it (hash or older plain text).
    passw(int level, std::string stored, QWidget* parent = nullptr);

    bool granted() const { return granted_; }
    QLineEdit* field() const { return field_; }
    bool showing_refusal() const { return refusing_; }

    // Asks the password of a level with the settings' stored password; true when granted
    // or when no window is needed (level 3, or a blank password).
    static bool ask(int level, const std::string& stored, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void check();

    std::string stored_;
    QLineEdit* field_;
    QTimer* refusal_timer_;
    bool granted_ = false;
    bool refusing_ = false;
};

}  // namespace app
