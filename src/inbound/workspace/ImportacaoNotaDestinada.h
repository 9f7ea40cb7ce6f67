#pragma once
// "&Gerar Nota Entrada": one listed document becomes an inbound invoice through the third-generation
// XML import form. The steps the browse form runs in order: the situation at the tax authority (a
// reply that cannot be read stops the import: it is never taken as authorised), the cancelled mark,
// the forced download, the refusal of disowned documents, the layout-version check and the hand-over
// to the import form. The version check and the loading of a CT-e serve the batch import too.
#include "inbound/sefaz/ResultadoImportacao.h"

#include <QString>
#include <memory>

class QWidget;

namespace kavro::xmlimport {
class INota_Entrada_DE_PARA_Produtos_V3_Novo;
}

namespace kavro::inbound {

// The situation code of the document at the tax authority (NF-e by the distribution by key, CT-e by
// its consultation). A reply that is no XML or carries no status writes the red line
// "Não foi possível obter a situação do documento na SEFAZ. Tente novamente mais tarde. Chave de
// acesso: " + key and stops silently; errors of the component pass on.
QString consultarSituacaoSefaz(const QString& especie, double codigoEmpresa, const QString& chave, const ui::Progress& log);

// "653", "101", "135", "151", "2" and "3" mean cancelled.
bool situacaoCancelada(const QString& codigo);

// Marks the MD-e row cancelled and writes the species' red line.
void marcarCancelada(double idMde, const QString& especie, const QString& chave, const ui::Progress& log);

// Unawareness, operation not carried out or a CT-e disagreement as the last event.
bool eventoRecusaEntrada(const QString& evento);
QString mensagemEventoRecusado(const QString& chave);

// The layout version: for an NF-e by text ("2.00", then "3.10", then "4.00": the later found wins);
// for a CT-e the versao of the root. A GTVe is marked on its MD-e rows (GTVe, XML invalid, ignored),
// with its two lines, and stops silently. kavro::xml::XmlError for a CT-e text that is not XML.
QString verificarVersaoXml(const QString& xml, const QString& especie, const QString& chave, const ui::Progress& log);

// A CT-e of layout 3.00 or 4.00 into a new third-generation import form (ExecutaWS run); any other
// version is refused with its red line and a silent stop.
std::unique_ptr<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> carregarXmlCTe(const QString& xml, const QString& especie,
                                                                                     const QString& chave, QWidget* owner,
                                                                                     const ui::Progress& log);

// The stored XML of the key; empty when none.
QString xmlArmazenado(const QString& chave);

struct DadosImportacaoNota {
    double codigoEmpresa = 0;
    QString ufEmpresa;
    QString chave;
    QString especie;             // "NFE" or "CTE"
};

// Reads the stored XML, checks it and shows the import form modally (the form creates the invoice).
// Refusals are red lines and a silent stop.
void importarXmlNotaDestinada(const DadosImportacaoNota& dados, QWidget* owner, const ui::Progress& log);

} // namespace kavro::inbound
