#include "qt/qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QVBoxLayout>

namespace lanthorn {

namespace {

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

QMessageBox::Icon QtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kWarning:
      return QMessageBox::Warning;
    case MessageIcon::kCritical:
      return QMessageBox::Critical;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
    case MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kOkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::kYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::kOk:
      break;
  }
  return QMessageBox::Ok;
}

// A box closed without a button (Escape, the close box) gives the answer that does nothing.
MessageAnswer AnswerOf(QMessageBox::StandardButton button, MessageButtons buttons) {
  switch (button) {
    case QMessageBox::Ok:
      return MessageAnswer::kOk;
    case QMessageBox::Cancel:
      return MessageAnswer::kCancel;
    case QMessageBox::Yes:
      return MessageAnswer::kYes;
    case QMessageBox::No:
      return MessageAnswer::kNo;
    default:
      break;
  }
  switch (buttons) {
    case MessageButtons::kOkCancel:
      return MessageAnswer::kCancel;
    case MessageButtons::kYesNo:
      return MessageAnswer::kNo;
    case MessageButtons::kOk:
      break;
  }
  return MessageAnswer::kOk;
}

}  // namespace

QString QtFileFilter(const std::string& filter) {
  QString text = QString::fromStdString(filter);
  if (!text.contains('|')) return text;
  const QStringList parts = text.split('|');
  QStringList entries;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    if (i + 1 == parts.size()) {
      if (!description.isEmpty()) entries << description;
      break;
    }
    const QString patterns = parts[i + 1].trimmed().replace(';', ' ');
    const QString shown = '(' + patterns + ')';
    entries << (description.endsWith(shown) ? description : description + ' ' + shown);
  }
  return entries.join(";;");
}

MessageAnswer QtDialogs::MessageBox(const MessageBoxRequest& request) {
  QMessageBox box(DialogParent());
  box.setWindowTitle(QString::fromStdString(request.title));
  // The program's texts are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(request.text));
  box.setIcon(QtIcon(request.icon));
  box.setStandardButtons(QtButtons(request.buttons));
  if (request.foreground) {
    box.show();
    box.raise();
    box.activateWindow();
  }
  box.exec();
  return AnswerOf(box.standardButton(box.clickedButton()), request.buttons);
}

// Qt's own dialog on every desktop, so that it behaves the same everywhere: it hands back a
// typed name even when no such file exists, and adds no suffix; the caller judges the name.
namespace {

std::optional<std::string> ChooseFile(const std::string& title, const std::string& filter,
                                      const std::string& initial_file_name,
                                      QFileDialog::AcceptMode mode) {
  QFileDialog dialog(DialogParent(), QString::fromStdString(title), QString(),
                     QtFileFilter(filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!initial_file_name.empty()) dialog.selectFile(QString::fromStdString(initial_file_name));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

}  // namespace

std::optional<std::string> QtDialogs::OpenFile(const FileOpenRequest& request) {
  return ChooseFile(request.title, request.filter, request.initial_file_name,
                    QFileDialog::AcceptOpen);
}

std::optional<std::string> QtDialogs::SaveFile(const FileSaveRequest& request) {
  return ChooseFile(request.title, request.filter, request.initial_file_name,
                    QFileDialog::AcceptSave);
}

std::optional<std::vector<std::string>> QtDialogs::AskForTexts(const TextsRequest& request) {
  QDialog dialog(DialogParent());
  dialog.setObjectName("TextsDialog");
  dialog.setWindowTitle(QString::fromStdString(request.title));
  auto* column = new QVBoxLayout(&dialog);
  if (!request.text.empty()) {
    auto* text = new QLabel(QString::fromStdString(request.text), &dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);
  }
  auto* form = new QFormLayout;
  std::vector<QLineEdit*> boxes;
  for (const TextField& field : request.fields) {
    auto* box = new QLineEdit(QString::fromStdString(field.value), &dialog);
    box->setObjectName(QString::fromStdString(field.name));
    box->setAccessibleName(QString::fromStdString(field.label));
    auto* label = new QLabel(QString::fromStdString(field.label) + ':', &dialog);
    label->setBuddy(box);
    form->addRow(label, box);
    boxes.push_back(box);
  }
  column->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  column->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(boxes.size());
  for (const QLineEdit* box : boxes) texts.push_back(box->text().trimmed().toStdString());
  return texts;
}

}  // namespace lanthorn
