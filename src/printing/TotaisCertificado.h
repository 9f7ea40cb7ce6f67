#pragma once
// The totals blocks of the plants' certificate and guide forms: the invoices, series, totals,
// degrees, origin, consignee, transport, seal, copies, city and date of a document, each at its
// fixed line and at a column counted from the layout's left column. Texts print in the compressed
// style (comp17); the city and the date in the normal style.
//
// Under the billing method "METODO_C" the general block and the Lumeta blocks print at other places;
// "imprimeDados" (the company's IMPRIME_DADOS_CERTIFICADO 1) adds the NF-e's company and city and
// the inspection lines; "imprimeDiversos" prints "DIVERSOS" for the consignee and the destination.
#include "platform/dotmatrix/DotMatrixJob.h"

#include <QDate>
#include <QString>
#include <vector>

namespace kavro::dotmatrix {
class DotMatrixPrinter;
}

namespace kavro::printing {

struct DadosTotaisCertificado {
    QString notas;                     // NOTAS of the product row
    QString serie;                     // the document's series
    double totalPeso = 0;
    double totalQuantidade = 0;
    QString graus;                     // the temperature and its unit
    QString pontoEmbarque;             // of the product row
    QString remetente;
    QString embarcador;
    QString estabelecimentoOrigem;
    QString sif;                       // the SIF typed on the form
    QString estabelecimentoInformado;  // the establishment of origin typed on the form
    QString cidadeNfe;                 // the NF-e's city and company
    QString nomeEmpresaNfe;
    QString consignatarioIni;
    QString destino;                   // of the product row
    QString meioTransporte;
    QString horaLacre;
    QString numeroLacre;
    double vias = 0;
    QString cidade;                    // of the product row
    QDate hoje;                        // the workstation's day
    QDate emissao;                     // DATA_EMISSAO of the product row
};

struct OpcoesTotais {
    bool metodoC = false;
    bool imprimeDados = false;
    bool imprimeDiversos = false;
};

struct TextoTotais {
    int linha = 0;
    int coluna = 0;
    QString texto;
    dotmatrix::TFonte estilo;
    bool operator==(const TextoTotais&) const = default;
};
using TextosTotais = std::vector<TextoTotais>;

// The general block of the sanitary certificate.
TextosTotais totaisCertificadoSanitario(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col);
// The Brezanti certificate and guide (one block for both; no "METODO_C" variant).
TextosTotais totaisBrezanti(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col);
TextosTotais totaisGuiaTransitoLumeta(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col);
TextosTotais totaisGuiaTransitoLumetaVintoreja(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col);
// The Caldevo guide: no "METODO_C" variant; the date is the invoice's issue date.
TextosTotais totaisGuiaTransitoCaldevo(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col);

// Writes the texts in their order (a later text prints over an earlier one).
void imprimeTextos(dotmatrix::DotMatrixPrinter& impressora, const TextosTotais& textos);

// Each carriage return and line feed among the first n characters of the line, n being the length
// of the line without the blanks and control characters around it, becomes a blank.
QString removeChar(const QString& linha);

} // namespace kavro::printing
