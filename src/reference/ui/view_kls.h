#pragma once
// The reference browser and editor window `view_kls`: the tabs LIST, EDIT, ADD and DELETE
// (DELETE always disabled), the grid over the table, the find box of the incremental search,
// the record editor of the reference, and OK / CANCEL. In open and save mode it is the list
// of stored estimates with a Name box. The rules are reference::Browser's; this window shows
// them and forwards keys and clicks. Modal; left only through OK or CANCEL.

#include <QDialog>
#include <memory>

#include "reference/browser.h"
#include "reference/lookup.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTableView;
class QTimer;

namespace app { class RowTableModel; }

namespace reference::ui {

class txt;
class EditorPanel;

class view_kls : public QDialog {
    Q_OBJECT
public:
    view_kls(data::TableAccess& access, const std::string& id, const BrowserSettings& settings,
             QWidget* parent = nullptr);
    ~view_kls() override;

    // Maps the identifier and opens the table; false (told) when the window cannot show.
    bool start(const std::string& startnm, double startnum = 0, bool doselect = false);
    // Wanted top-left corner: used when the window then fits on the screen; show mode centres.
    void place(QPoint wanted);

    reference::Browser& browser() { return *browser_; }
    QTableView* grid() const { return grid_; }
    // The editor's controls call it after a change: re-checks SAVE.
    void check_save();
    // Shows the browser's state: tabs, buttons, find box, current row, name box.
    void sync();

    // Runs the window modally and gives its result; empty when it could not open.
    static reference::BrowseResult run(data::TableAccess& access, const BrowserSettings& settings,
                                       const reference::BrowseRequest& request, QWidget* parent, QPoint wanted);

    // How long the list waits before it reads the table again (another seat may change it).
    static constexpr int kRereadMs = 2000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void attach_grid();
    void detach_grid();
    void on_tab(int index);
    void on_ok();
    void on_cancel();
    void show_row(int row);
    void row_moved(int row);
    void year_entered();
    void show_year();
    void finish();

    data::TableAccess& access_;
    std::unique_ptr<reference::Browser> browser_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* list_page_ = nullptr;
    QLabel* find_label_ = nullptr;
    txt* find_box_ = nullptr;
    QTableView* grid_ = nullptr;
    app::RowTableModel* model_ = nullptr;
    EditorPanel* editor_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* name_label_ = nullptr;
    txt* name_box_ = nullptr;
    QSpinBox* year_ = nullptr;
    QTimer* reread_ = nullptr;
    bool syncing_ = false;
    bool closing_ = false;
};

}  // namespace reference::ui
