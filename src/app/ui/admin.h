#pragma once
// The Options window "Programm & Data Options": four pages over AdminModel, SAVE and
// CANCEL, no close box. Stored passwords are never shown: each password row says whether
// one is set; what is typed replaces it at SAVE and "Clear" removes it.

#include <QDialog>
#include <map>
#include <string>

#include "app/core/admin_model.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace app {

class admin : public QDialog {
    Q_OBJECT
public:
    admin(AdminModel& model, QWidget* parent = nullptr);

    QLineEdit* field(const std::string& setting) const { return fields_.at(setting); }
    QLineEdit* password_field(int level) const { return passwords_.at(level); }
    QLabel* password_status(int level) const { return statuses_.at(level); }
    QTabWidget* pages() const { return pages_; }
    QListWidget* access_list() const { return access_list_; }

    // ex_admin: SAVE (true) or CANCEL (false); closes the window when the model says so.
    void ex_admin(bool save);

protected:
    void reject() override;  // Esc does not leave the window: only its buttons do
    void showEvent(QShowEvent* event) override;

private:
    QWidget* program_page();
    QWidget* company_page();
    QWidget* general_page();
    QWidget* access_page();
    QLineEdit* add_field(const std::string& setting, int max_length, bool upper_case);
    void load();
    void build_access_list();
    void select_access_row(int row);
    void show_password_states();

    AdminModel& model_;
    QTabWidget* pages_;
    std::map<std::string, QLineEdit*> fields_;
    std::map<int, QLineEdit*> passwords_;
    std::map<int, QLabel*> statuses_;
    QCheckBox* route_days_ = nullptr;
    QListWidget* access_list_ = nullptr;
    QLineEdit* access_module_ = nullptr;
    QButtonGroup* access_levels_ = nullptr;
};

}  // namespace app
