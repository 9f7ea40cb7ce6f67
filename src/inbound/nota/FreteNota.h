#pragma once
// Freight of the invoice: the statements of the apportionment rows and of the freight lists, the
// question when a carried invoice entered on another day, and the lock of the transport tab by the
// entry category and the document model.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// Q_Frete_Nota: the rows whose freight note is the invoice (:sequencial_nota_entrada), with the
// carried invoices and their suppliers.
QStringList sqlFreteNota();
// The next key of a freight row.
double proximaChaveFreteNota();

// The carried invoice's number and entry date (found false when the key names no invoice).
struct NotaCarregada {
    bool encontrada = false;
    QVariant numero;
    QDate dataEntrada;
};
NotaCarregada leNotaCarregada(const QVariant& sequencialNotaEntrada);
// The question asked when the carried invoice entered on another day than the freight invoice;
// empty when both dates are the same day.
QString perguntaDataFrete(const NotaCarregada& carregada, const QDate& entradaFrete);

// Makes `q` the list of freight modalities (Q_ModalidadeFrete): CODIGO "C" for 0, "F" for 1, the
// code otherwise, DESCRICAO the first 120 characters of code + " - " + description; its parameter
// :todas 1 lists every code, 0 only 0, 1, 2, 3, 4 and 9.
void preparaModalidadeFrete(db::Query& q);
// Whether the NF-e layout version lists every modality (its first character a digit above 3).
bool todasModalidadesFrete(const QString& versaoXmlNfe);

// Q_ModalidadeTransporte: what the category imposes on the transport tab.
QStringList sqlModalidadeTransporte();

// What the category imposes (read through Q_ModalidadeTransporte; no row: nothing imposed).
struct TransporteCategoria {
    QString tipoFrete;            // trimmed; empty: not imposed
    QVariant idModalidade;        // Null or blank: not imposed
};

// One step of the lock rule of the transport tab, in order.
struct PassoPainelTransporte {
    enum class Tipo {
        Trava,                       // the whole tab locked
        Destrava,                    // the whole tab unlocked
        ReabreCategoria,             // Q_ModalidadeTransporte read again (between the lock and the rest)
        TravaModalidadeFrete,        // label and panel of the freight modality disabled, combo clMenu
        LiberaModalidadeFrete,       // enabled, combo clWindow
        DefineTipoFrete,             // TIPO_FRETE := valor
        DefineModalidadeTransporte,  // the modality := valor and its exit runs
        LiberaModalidadeTransporte,  // label, panel and edit of the transport modality enabled
    };
    Tipo tipo;
    QVariant valor{};
    bool operator==(const PassoPainelTransporte&) const = default;
};

struct EntradaPainelTransporte {
    bool abaVisivel = false;
    QString modelo;
    bool editando = false;                         // the invoice row in edit or insert state
    std::optional<TransporteCategoria> categoria;  // nullopt: no row
    QString situacao;
    bool mudou = false;                            // category or model differ from those of the show
};
std::vector<PassoPainelTransporte> passosPainelTransporte(const EntradaPainelTransporte& e);

} // namespace kavro::inbound
