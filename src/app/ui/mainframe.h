#pragma once
// The main window: a frame whose work area holds the estimate and tool windows, with the
// company banner (n_label) and the logo (m_label) on its background.

#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <functional>

namespace app {

// The banner: three labels that all carry the company name, drawn as a shaded caption.
struct n_label {
    QString caption;
    bool visible = false;
    static QFont font();
    QRect geometry(const QSize& area) const;
};

// The logo: the picture "logo.jpg".
struct m_label {
    QPixmap picture;
    bool visible = false;
    QRect geometry(const QSize& area) const;
};

class MainArea : public QMdiArea {
    Q_OBJECT
public:
    explicit MainArea(QWidget* parent = nullptr);
    n_label banner;
    m_label logo;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    MainArea* area() const { return area_; }

    // Decides about a close request (close box, the system ending the session):
    // true lets the window close.
    std::function<bool()> on_close_request;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainArea* area_;
};

// Puts a window over the middle of another one where that one is now: at start the window
// manager may only just have placed the main window when the first question comes up.
void centre_over(QWidget* window, const QWidget* over);

}  // namespace app
