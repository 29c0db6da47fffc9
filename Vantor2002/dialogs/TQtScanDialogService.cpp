#include "dialogs/TQtScanDialogService.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "Fundal/ResultCodes.h"
#include "dialogs/TShownControls.h"
#include "dialogs/TVantorDialog.h"
#include "shell/DialogService.h"

#include <utility>

namespace Vantor {

namespace {

// The number options the dialog offers, with the message that names each.
constexpr std::pair<const char*, uint32_t> kNumberOptions[] = {
    {"resolution", 8808}, {"tl-x", 8809}, {"tl-y", 8810}, {"br-x", 8811}, {"br-y", 8812}};
constexpr uint32_t kMsgMode = 8807;
// The scan modes most devices name (SANE's own values), shown in the user's language.
constexpr std::pair<const char*, uint32_t> kModeNames[] = {
    {"Color", 8813}, {"Gray", 8814}, {"Lineart", 8815}, {"Halftone", 8816}};

// A mode as the user reads it: a device's own name for a mode of its own.
QString ModeText(const std::string& mode) {
  for (const auto& [name, id] : kModeNames)
    if (mode == name) return Msg(id);
  return QString::fromStdString(mode);
}

// The program hands the acquisition expert its main window as the parent handle.
QWidget* ParentOf(const Scanner::TScanDialogContext& context) {
  return reinterpret_cast<QWidget*>(context.parentWindow);
}

QDialogButtonBox* OkCancel(QDialog& dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName("Buttons");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

} // namespace

int32_t TQtScanDialogService::SelectDevice(const Scanner::TScanDialogContext& context,
                                           const std::vector<Scanner::TScannerDevice>& devices, std::string* chosen) {
  QDialog dialog(ParentOf(context));
  dialog.setObjectName("ScanDeviceDialog");
  dialog.setWindowTitle(QString::fromStdString(context.title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("DeviceList");
  for (const Scanner::TScannerDevice& device : devices) {
    auto* item = new QListWidgetItem(
        QString::fromStdString(device.vendor + " " + device.model + " (" + device.name + ")"), list);
    item->setData(Qt::UserRole, QString::fromStdString(device.name));
    if (device.name == *chosen) list->setCurrentItem(item);
  }
  if (list->currentItem() == nullptr) list->setCurrentRow(0);
  layout->addWidget(list);
  layout->addWidget(OkCancel(dialog));
  if (Dialogs().RunModal(dialog) != QDialog::Accepted || list->currentItem() == nullptr) return Fundal::kNo;
  *chosen = list->currentItem()->data(Qt::UserRole).toString().toStdString();
  return Fundal::kOk;
}

int32_t TQtScanDialogService::ChooseOptions(const Scanner::TScanDialogContext& context, const std::string& device,
                                            Scanner::TScannerOptions& options) {
  QDialog dialog(ParentOf(context));
  dialog.setObjectName("ScanOptionsDialog");
  dialog.setWindowTitle(QString::fromStdString(context.title + " - " + device));
  auto* form = new QFormLayout(&dialog);
  // A control left as shown leaves the device's value: a box shows it to its decimals only.
  TShownControls shown;
  QComboBox* mode = nullptr;
  if (std::string current; options.GetText("mode", &current)) {
    mode = new QComboBox(&dialog);
    mode->setObjectName("mode");
    // Each item holds the device's name of its mode.
    for (const std::string& choice : options.Choices("mode"))
      mode->addItem(ModeText(choice), QString::fromStdString(choice));
    // A device without a list of modes still shows the one it is in.
    if (mode->findData(QString::fromStdString(current)) < 0) mode->addItem(ModeText(current), QString::fromStdString(current));
    mode->setCurrentIndex(mode->findData(QString::fromStdString(current)));
    shown.Remember(*mode);
    form->addRow(Msg(kMsgMode), mode);
  }
  std::vector<QDoubleSpinBox*> numbers;
  for (const auto& [name, label] : kNumberOptions) {
    double value = 0, minimum = 0, maximum = 0;
    if (!options.GetNumber(name, &value)) continue;
    auto* box = new QDoubleSpinBox(&dialog);
    box->setObjectName(name);
    box->setDecimals(name == std::string("resolution") ? 0 : 2);
    if (options.Range(name, &minimum, &maximum))
      box->setRange(minimum, maximum);
    else
      box->setRange(-1e9, 1e9);
    box->setValue(value);
    shown.Remember(*box);
    form->addRow(Msg(label), box);
    numbers.push_back(box);
  }
  form->addRow(OkCancel(dialog));
  if (Dialogs().RunModal(dialog) != QDialog::Accepted) return Fundal::kNo;
  if (mode != nullptr && !shown.Unedited(*mode))
    options.SetText("mode", mode->currentData().toString().toStdString());
  for (QDoubleSpinBox* box : numbers)
    if (!shown.Unedited(*box)) options.SetNumber(box->objectName().toStdString().c_str(), box->value());
  return Fundal::kOk;
}

} // namespace Vantor
