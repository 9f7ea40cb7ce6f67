#pragma once
// The prints of the fiscal-document service for the service manager: the DANFE as a PDF whose address
// the service answers (downloaded from the service itself into the private temporary folder), the
// DANFE on the service's printer, the taxable-unit switch before a print, and the imported inbound NF-e
// and CT-e viewed or printed by the service.
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <functional>

namespace kavro::edoc {

class ConexaoServicoEdoc;
struct DocumentoImportadoEdoc;

// "1" when an NF-e of IN-list key 1 has an item whose unidade_medida differs from its
// unidade_tributavel, or when the installation is "PARDELIO"; "0" otherwise.
QString unidadeTributadaImpressao();
// GET ".../nfe/modo?ImprimirUnidadeTributada=" with that flag; an exception reply raises.
void configurarImpressaoUnidadeTributada(const ConexaoServicoEdoc& servico);

// The downloader of an address the service answered into a file (the form's download rule); the file.
using BaixaArquivoEdoc = std::function<QString(const QString& endereco, const QString& arquivo)>;

// The DANFE of a key as a PDF of the temporary folder; an exception reply raises.
QString baixaPdfNFeServico(const ConexaoServicoEdoc& servico, const QString& chave, const BaixaArquivoEdoc& baixa);
// The DANFE of a key on the service's printer (empty: its default); the reply is not read.
void imprimeNFeServico(const ConexaoServicoEdoc& servico, const QString& chave, const QString& impressora);

// "Visualizar" and "Imprimir" of an imported NF-e or CT-e through the service (other kinds: nothing).
// An "EXCEPTION" reply is logged in red and ends the run with a silent abort.
void tratarDocumentoImportadoServico(const QString& vTipo, const DocumentoImportadoEdoc& documento, const ConexaoServicoEdoc& servico,
                                     const QString& impressora, const BaixaArquivoEdoc& baixa,
                                     const ui::Progress& log);

} // namespace kavro::edoc
