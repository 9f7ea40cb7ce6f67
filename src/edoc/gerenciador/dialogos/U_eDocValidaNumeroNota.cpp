/*
 * Compares a typed document number with the one the caller expects and lets the OK button through
 * only on a match. The comparison is a free function that answers a refusal text, empty for a
 * match, so it works without the form. The OK handler tests for blank text first, then asks for
 * the refusal, and only then hands over to the base class.
 */
#include "edoc/gerenciador/dialogos/U_eDocValidaNumeroNota.h"

#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace kavro::edoc {
namespace {

// The number as the run time writes it: no decimals when it has none, the decimal comma otherwise.
QString textoNumeroNota(double v)
{
    // Below 1e15 a whole double is exact and fits the integer cast, so 1234.0 is written "1234".
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(qlonglong(v));
    // Up to 15 significant digits with the point turned into a comma: 12.5 becomes "12,5". Whole
    // values from 1e15 up also come here and take the exponent form.
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString recusaNumeroNota(const QString& digitado, double esperado)
{
    const double numero = db::convert::fromUserText(digitado, db::FieldType::Float).toDouble();
    // Exact equality with no tolerance: "00123" is read as 123 and matches 123, while 123.5 does
    // not.
    if (numero == esperado)
        return {};
    return QStringLiteral("O Número de Documento informado (") + digitado
           + QStringLiteral(") não corresponde com a Sequencia correta de Numeração das Notas (") + textoNumeroNota(esperado)
           + QStringLiteral("). Por favor, verifique!");
}

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(QWidget* parent) : framework::TFilter5(parent)
{
    setObjectName(QStringLiteral("F_eDocValidaNumeroNota"));
    setWindowTitle(QStringLiteral("Formulário de Confirmação"));
    resize(360, 170);
    setCentredOnScreen(true);
    auto* layout = new QVBoxLayout(clientArea());
    GroupBox1 = new QGroupBox(QStringLiteral("Informe o Número da Nota"), clientArea());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* linha = new QHBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("Número"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    linha->addWidget(Label1);
    linha->addWidget(Edit1);
    layout->addWidget(GroupBox1);
}

void TF_eDocValidaNumeroNota::SpeedButton2Click(QObject* Sender)
{
    const QString digitado = Edit1->text();
    if (digitado.trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("É necessário informar o número da Nota!"));
        Edit1->setFocus();
        return;
    }
    // A text that cannot be converted raises its error from this call, so the base handler is not
    // reached then either.
    const QString recusa = recusaNumeroNota(digitado, v_numero_nota);
    if (!recusa.isEmpty()) {
        ui::dialogs().error(recusa);
        return;
    }
    framework::TFilter5::SpeedButton2Click(Sender);
}

} // namespace kavro::edoc
