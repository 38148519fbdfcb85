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

QWidget* dialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Critical:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

// A box closed without a button (Escape, the close box) gives the answer that does nothing.
MessageAnswer answerOf(QMessageBox::StandardButton button, MessageButtons buttons) {
  switch (button) {
    case QMessageBox::Ok:
      return MessageAnswer::Ok;
    case QMessageBox::Cancel:
      return MessageAnswer::Cancel;
    case QMessageBox::Yes:
      return MessageAnswer::Yes;
    case QMessageBox::No:
      return MessageAnswer::No;
    default:
      break;
  }
  switch (buttons) {
    case MessageButtons::OkCancel:
      return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
      return MessageAnswer::No;
    case MessageButtons::Ok:
      break;
  }
  return MessageAnswer::Ok;
}

}  // namespace

QString qtFileFilter(const std::string& filter) {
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

MessageAnswer QtDialogs::messageBox(const MessageBoxRequest& request) {
  QMessageBox box(dialogParent());
  box.setWindowTitle(QString::fromStdString(request.title));
  // The program's texts are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(request.text));
  box.setIcon(qtIcon(request.icon));
  box.setStandardButtons(qtButtons(request.buttons));
  if (request.foreground) {
    box.show();
    box.raise();
    box.activateWindow();
  }
  box.exec();
  return answerOf(box.standardButton(box.clickedButton()), request.buttons);
}

// Qt's own dialog on every desktop, so that it behaves the same everywhere: it hands back a
// typed name even when no such file exists, and adds no suffix; the caller judges the name.
namespace {

std::optional<std::string> ChooseFile(const std::string& title, const std::string& filter,
                                      const std::string& initial_file_name,
                                      QFileDialog::AcceptMode mode) {
  QFileDialog dialog(dialogParent(), QString::fromStdString(title), QString(),
                     qtFileFilter(filter));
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

std::optional<std::string> QtDialogs::openFile(const FileOpenRequest& request) {
  return ChooseFile(request.title, request.filter, request.initialFileName,
                    QFileDialog::AcceptOpen);
}

std::optional<std::string> QtDialogs::saveFile(const FileSaveRequest& request) {
  return ChooseFile(request.title, request.filter, request.initialFileName,
                    QFileDialog::AcceptSave);
}

std::optional<std::vector<std::string>> QtDialogs::askForTexts(const TextsRequest& request) {
  QDialog dialog(dialogParent());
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
