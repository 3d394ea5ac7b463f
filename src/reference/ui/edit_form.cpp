/*
 * Runs a modal dialog around a record object. Edits in bound fields go straight into the record
 * and are reported to it, and the two buttons ask it to save or cancel; its answer decides whether
 * finish() closes the dialog and emits the code. Call init_form() once prev_close is set, because
 * the destructor sends the closing true only after a start.
 */
#include "reference/ui/edit_form.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace reference::ui {

edit_form::edit_form(data::TableAccess& access, const std::string& ali_bas, const std::string& ali,
                     const std::string& what_do, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(std::make_unique<reference::EditForm>(access, ali_bas, ali, what_do)) {
    setObjectName("edit_form");
    setModal(true);
    form_->init_memvar();
    auto* outer = new QVBoxLayout(this);
    body_ = new QGridLayout;
    outer->addLayout(body_);
    outer->addStretch();
    yes_no_ = new yes_no(this);
    outer->addWidget(yes_no_);
    connect(yes_no_, &yes_no::save_clicked, this, &edit_form::on_save);
    connect(yes_no_, &yes_no::cancel_clicked, this, &edit_form::on_cancel);
}

edit_form::~edit_form() {
    if (started_ && prev_close) prev_close(true);
}

void edit_form::init_form() {
    // A repeated call does not send false again.
    if (!started_ && prev_close) prev_close(false);
    started_ = true;
}

void edit_form::check_save() {
    form_->check_save();
    yes_no_->save_button()->setEnabled(form_->save_enabled());
}

void edit_form::bind(txt* box, const std::string& field) {
    bound_.emplace_back(box, field);
    box->set_value(form_->record.text(field));
    connect(box, &txt::edited, this, [this, box, field] {
        // The record takes the value before changed() runs, so a check made there reads the new
        // text.
        form_->record.set(field, box->value());
        form_->changed();
    });
}

void edit_form::refresh_fields() {
    for (auto& [box, field] : bound_) box->set_value(form_->record.text(field));
}

void edit_form::on_save() {
    if (!form_->save_enabled()) return;
    // Any outcome other than saved leaves the window open with the edits in place.
    if (form_->save() == reference::EditForm::Outcome::saved) finish();
}

void edit_form::on_cancel() {
    // Only `stays` keeps the window open; finish() then accepts or rejects by whether mp_kod holds
    // a code.
    if (form_->cancel() != reference::EditForm::Outcome::stays) finish();
}

void edit_form::finish() {
    closing_ = true;
    const QString code = QString::fromLatin1(form_->mp_kod.data(), static_cast<int>(form_->mp_kod.size()));
    if (form_->mp_kod.empty())
        reject();
    else
        accept();
    // Emitted last, so listeners find the dialog already accepted or rejected.
    emit finished_with(code);
}

void edit_form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        yes_no_->cancel_button()->click();
        return;
    }
    // Enter belongs to the fields; it never presses a button here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void edit_form::closeEvent(QCloseEvent* event) {
    // Left only through SAVE or CANCEL.
    if (!closing_) event->ignore();
}

}  // namespace reference::ui
