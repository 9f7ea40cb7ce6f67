/*
 * Builds the dialog's widgets in code and lets the caller drive its event list. The constructor
 * creates the fields, FormCreate fills in the current date, and ofereceEventos has to load the
 * events before eventoEscolhido can return a usable index. The widgets are children of
 * clientArea(), so Qt deletes them with it.
 */
#include "inbound/workspace/U_Notas_Destinadas_Mde.h"

#include "inbound/sefaz/ManifestacaoDestinatario.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace kavro::inbound {

TF_Notas_Destinadas_Mde* F_Notas_Destinadas_Mde = nullptr;

TF_Notas_Destinadas_Mde::TF_Notas_Destinadas_Mde(QWidget* parent) : framework::TFilter5(parent)
{
    setObjectName(QStringLiteral("F_Notas_Destinadas_Mde"));
    setWindowTitle(QStringLiteral("Manifestação do Destinatário"));
    auto* layout = new QFormLayout(clientArea());
    Memo1 = new QPlainTextEdit(clientArea());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    cxDataEvento = new QDateTimeEdit(clientArea());
    cxDataEvento->setObjectName(QStringLiteral("cxDataEvento"));
    cxDataEvento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    ComboBox1 = new QComboBox(clientArea());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Memo2 = new QPlainTextEdit(clientArea());
    Memo2->setObjectName(QStringLiteral("Memo2"));
    edFuso = new QLineEdit(QStringLiteral("-03:00"), clientArea());
    edFuso->setObjectName(QStringLiteral("edFuso"));
    layout->addRow(QStringLiteral("Chaves"), Memo1);
    layout->addRow(QStringLiteral("Data Evento"), cxDataEvento);
    layout->addRow(QStringLiteral("Evento"), ComboBox1);
    layout->addRow(QStringLiteral("Justificativa"), Memo2);
    layout->addRow(QStringLiteral("Fuso"), edFuso);
    SpeedButton2->setText(QStringLiteral("Envia"));
    // The window is not shown yet, so Qt only remembers this widget and gives it the keyboard once
    // the window becomes active.
    ComboBox1->setFocus();
}

void TF_Notas_Destinadas_Mde::FormCreate(QObject* Sender)
{
    TFilter5::FormCreate(Sender);
    cxDataEvento->setDateTime(QDateTime::currentDateTime());
}

// Clearing first keeps a second call from appending to the old items. The items must be there
// before the index is set, because an index outside the list selects nothing. A locked offer still
// shows its preset event, and eventoEscolhido still returns it.
void TF_Notas_Destinadas_Mde::ofereceEventos(const OfertaEventos& oferta)
{
    ComboBox1->clear();
    ComboBox1->addItems(oferta.eventos);
    ComboBox1->setCurrentIndex(oferta.selecionado);
    ComboBox1->setEnabled(!oferta.travado);
}

// Returns -1 while the list is empty or nothing is selected.
int TF_Notas_Destinadas_Mde::eventoEscolhido() const { return ComboBox1->currentIndex(); }

} // namespace kavro::inbound
