#pragma once
// The payable titles a supplier's document carries, one rule for the loading and for the regeneration
// of a CT-e's titles: an NF-e's duplicates, a CT-e's carrier instalment rule or its invoice group. The
// advances already taken (S) are subtracted once, over the titles in due-date order, none below 0.
#include "xmlimport/DocumentoXml.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace kavro::xmlimport {

struct TituloDocumento {
    QString numeroDuplicata;
    QString dataVencimento;          // DD/MM/YYYY
    std::optional<double> valor;     // none: the document gives no value
    int aprovado = 0;
};

struct ParcelaTransportadora {
    int numero = 0;
    double percentual = 0;
    int diasVencimento = 0;
};

// The carrier's instalment rule (Q_VerificaTransportadora), when it makes the freight titles itself.
struct RegraParcelasTransportadora {
    QString criterioAprovacao = QStringLiteral("T");   // "S": the last instalment takes the remainder
    int ultimaParcela = 0;
    std::vector<ParcelaTransportadora> parcelas;        // by numero
};

struct DadosTitulosDocumento {
    double adiantamentos = 0;        // S
    QString numeroNota;
    QString dataEmissao;             // DD/MM/YYYY
    QString valorTotal;              // the document's total as the XML writes it
    bool faturaUsaComponente = true; // a CT-e invoice group without vOrig takes vPrest/Comp/vComp
    std::optional<RegraParcelasTransportadora> regraTransportadora;
};

std::vector<TituloDocumento> titulosDoDocumento(const DocumentoXml& documento, const DadosTitulosDocumento& dados);

// The carrier rule alone: base B = the total less S; each instalment its percentage of B (cents,
// halves away from zero), the last one B less the others under criterion "S"; none of 0 or less.
std::vector<TituloDocumento> titulosRegraTransportadora(const RegraParcelasTransportadora& regra, double base,
                                                        const QString& numeroNota, const QDate& emissao);

} // namespace kavro::xmlimport
