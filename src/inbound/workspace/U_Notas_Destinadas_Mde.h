#pragma once
// TF_Notas_Destinadas_Mde ("Manifestação do Destinatário"): the keys to manifest, the event and its
// justification. "Envia" closes with OK; the event date and the time zone are informative only
// (the event's time is the database server's).
#include "framework/filter/C_Filter5.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

namespace kavro::inbound {

struct OfertaEventos;

class TF_Notas_Destinadas_Mde : public framework::TFilter5 {
    Q_OBJECT

public:
    explicit TF_Notas_Destinadas_Mde(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;     // "Chaves"
    QDateTimeEdit* cxDataEvento = nullptr;
    QComboBox* ComboBox1 = nullptr;      // "Evento"
    QPlainTextEdit* Memo2 = nullptr;     // "Justificativa"
    QLineEdit* edFuso = nullptr;

    void FormCreate(QObject* Sender) override;
    // Fills the event list as the selection allows.
    void ofereceEventos(const OfertaEventos& oferta);
    // The index of the chosen event in the full list of events.
    int eventoEscolhido() const;
};

// The form while it is shown; cleared before it is freed.
extern TF_Notas_Destinadas_Mde* F_Notas_Destinadas_Mde;

} // namespace kavro::inbound
