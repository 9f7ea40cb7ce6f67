/*
 * Walks a selection of fiscal documents row by row: official ones go to the fiscal component or
 * the service, the others are refused or have their ids collected under IN-list key 5 for a
 * conference copy. Printing and previewing both clear key 5, fill it during the walk and then let
 * conferenciaNFe read it back, so that order must hold. Exported PDFs are gathered as paths and
 * merged into one file before being printed or opened. Imported documents skip the selection:
 * their stored copy is looked up by access key and then saved or rendered. The selection's cursor
 * is moved freely and is not put back.
 */
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"

#include "edoc/motor/SituacaoNFe.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Pdf.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/papeis/RelatorioConferenciaNFe.h"
#include "platform/core/Clock.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavro::edoc {

const QString kNenhumDocumentoImpressao = QStringLiteral("Nenhum Documento Selecionado para ser Impresso!");

namespace {

const QString kBaseImpressaoEdoc = QStringLiteral("Data_Base");

QString campoImpressao(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// Authorised, or emitted in contingency: the component prints it.
bool documentoOficial(db::Query& q)
{
    // Either test is enough, so the state alone does not decide: a row with situacao "C" and
    // forma_emissao 5 is still official, while "C" with forma_emissao 1 is not.
    return campoImpressao(q, "situacao") == QLatin1String("A") || q.fieldByName(QStringLiteral("forma_emissao")).asInteger() != 1;
}

bool tarjaCancelada(db::Query& q) { return q.fieldByName(QStringLiteral("nfe_tarja_cancelada")).asInteger() == 1; }

// The file as UTF-8 text; empty when it does not exist.
QString leXmlArquivo(const QString& caminho)
{
    QFile f(caminho);
    // A missing file and one that cannot be opened give the same empty text, so callers need only
    // one check, and xmlParaImpressao turns it into a readable refusal.
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The XML the component is given: a document without its stored XML is refused in the clerk's words
// before the component's parser meets an empty text.
const QString& xmlParaImpressao(const QString& xml, const QString& documento, const QString& numero)
{
    // Text made only of blanks or line breaks counts as missing too.
    if (xml.trimmed().isEmpty())
        throw Error(QStringLiteral("%1 %2: o XML do documento não está gravado nem na pasta de XML; o documento auxiliar não pode ser gerado.")
                        .arg(documento, numero));
    return xml;
}

// The SQL must contain :xml and a placeholder named exactly as `chave`, since both parameters are
// bound by name. Errors are left to the caller, which adds its own wording.
void executaGravacaoXml(const QString& sql, const char* chave, double id, const QString& xml)
{
    db::Query q(kBaseImpressaoEdoc);
    db::inTransaction(q.database(), [&] {
        q.sql() << sql;
        q.paramByName(QStringLiteral("xml")).setAsString(xml);
        q.paramByName(QLatin1String(chave)).setAsFloat(id);
        q.execSql();
    });
}

} // namespace

QString nomeArquivoMescladoEdoc(const QString& prefixo, const QDateTime& momento)
{
    // "hh" without an AM/PM mark is the 24-hour clock: prefix "Danfe" on 5 March 2024 at 14:07:09
    // gives "Danfe05032024140709.pdf". Two runs within one second get the same name, which
    // caminhoLivreEdoc then tells apart.
    return prefixo + momento.toString(QStringLiteral("ddMMyyyyhhmmss")) + QStringLiteral(".pdf");
}

QString caminhoLivreEdoc(const QString& pasta, const QString& nome)
{
    const QFileInfo info(nome);
    // completeBaseName cuts at the last dot only, so "a.b.pdf" splits into "a.b" and ".pdf", and
    // its second copy becomes "a.b-2.pdf".
    const QString base = info.completeBaseName();
    const QString extensao = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // Folder and name are joined as they are, so `pasta` must end with a separator.
    QString caminho = pasta + nome;
    // The path is only tested, not reserved: the caller has to create the file before asking
    // again, or it gets the same name twice.
    for (int n = 2; QFileInfo::exists(caminho); ++n)
        caminho = pasta + base + QStringLiteral("-%1").arg(n) + extensao;
    return caminho;
}

QString uneDocumentosEdoc(const QStringList& pdfs, const QString& prefixo)
{
    const QString pasta = buscarPastaTemporaria();
    const QString livre = caminhoLivreEdoc(pasta, nomeArquivoMescladoEdoc(prefixo, workstationNow()));
    // Only the bare name is handed on, so the free-name test holds as long as unePdfs writes to
    // the same temporary folder that was searched here.
    return core::unePdfs(pdfs, QFileInfo(livre).fileName());
}

void imprimeArquivoEdoc(const QString& arquivo)
{
    if (!core::imprimeArquivo(arquivo))
        throw Error(QStringLiteral("Os documentos não foram impressos: nenhuma impressora recebeu o arquivo %1.")
                        .arg(QDir::toNativeSeparators(arquivo)));
}

QStringList carimboConferenciaEdoc()
{
    return {QStringLiteral("Documento"), QStringLiteral("para"), QStringLiteral("Conferência")};
}

QStringList carimboCanceladoEdoc()
{
    return {QStringLiteral("Documento"), QStringLiteral(" "), QStringLiteral("Cancelado")};
}

void mostraResultadoImpressao(const ResultadoImpressaoEdoc& resultado)
{
    // With nothing refused, `impresso` can still be false: the PDF road of imprimeNFe puts
    // unofficial rows under key 5 instead of refusing them, so a run made only of those may print
    // nothing and gets the warning.
    if (resultado.recusados.isEmpty()) {
        if (resultado.impresso)
            ui::dialogs().information(QStringLiteral("Documentos impressos na impressora padrão!"));
        else
            ui::dialogs().warning(QStringLiteral("Nenhum documento foi enviado à impressora."));
        return;
    }
    // Refused numbers 101 and 205 give "Os Documentos 101, 205 não serão impressos...", and the
    // second sentence is added only if something else did print.
    QString texto = QStringLiteral("Os Documentos ") + resultado.recusados.join(QStringLiteral(", "))
                    + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    if (resultado.impresso)
        texto += QStringLiteral("\rOS outros Documentos Selecionados foram impressos!");
    ui::dialogs().warning(texto);
}

void setarXmlCTe(const QStringList& xml, double id_cte)
{
    const QString texto = xml.join(QStringLiteral("\r\n"));
    // An empty text returns before the UPDATE, so a failed lookup does not wipe an XML already
    // stored in arquivo_cte.
    if (texto.isEmpty())
        return;
    try {
        executaGravacaoXml(QStringLiteral("UPDATE kavro_fis.cte SET arquivo_cte = :xml WHERE id_cte = :id_cte"), "id_cte", id_cte, texto);
    } catch (const std::exception& e) {
        // Rethrown with the clerk's wording in front, keeping the cause after the line break.
        throw Error(QStringLiteral("Problemas ao setar o XML no CTe!\r") + exceptionMessage(e));
    }
}

// `caminhoRTM` is kept by reference: the caller's string must outlive this object, and it is
// filled in here the first time a DANFE model is needed. The component pointers are only borrowed,
// and each is checked before use because a form may not have all three.
ImpressaoDocumentosEdoc::ImpressaoDocumentosEdoc(Componentes componentes, QString& caminhoRTM, QString impressora, bool nfce, Log log,
                                                 SaidaConferencia saidaConferencia)
    : spd_(componentes), caminhoRTM_(caminhoRTM), impressora_(std::move(impressora)), nfce_(nfce), log_(std::move(log)),
      saida_(std::move(saidaConferencia))
{
}

void ImpressaoDocumentosEdoc::linha(const QString& texto, const QColor& cor) const
{
    // The log is optional; without one the messages are dropped and the work goes on.
    if (log_)
        log_(texto, cor);
}

QString ImpressaoDocumentosEdoc::xmlDaLinha(db::Query& selecao) { return campoImpressao(selecao, "arquivo_nfe"); }

QString ImpressaoDocumentosEdoc::exportaDocumento(db::Query& selecao, const QString& xml)
{
    // The service's PDF takes precedence and needs no XML, so neither the XML check nor the
    // component check applies to it.
    if (servico_.pdf)
        return servico_.pdf(selecao);
    // The file is named after the access key; if that key was already exported, caminhoLivreEdoc
    // gives "-2" and the earlier PDF stays intact.
    const QString caminho = caminhoLivreEdoc(buscarPastaTemporaria(), campoImpressao(selecao, "chave_acesso") + QStringLiteral(".pdf"));
    // Checked outside the try, so the refusal reaches the user in its own words without the DANFE
    // failure prefix.
    xmlParaImpressao(xml, nfce_ ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"), campoImpressao(selecao, "numero_documento"));
    try {
        if (nfce_) {
            if (!spd_.nfce)
                throw Error(QStringLiteral("O componente de NFC-e não está disponível."));
            spd_.nfce->ExportarDanfce(QStringLiteral("1"), xml, spd_.nfce->DiretorioTemplates() + QStringLiteral("Danfce/retrato.rtm"), 1,
                                      caminho);
        } else {
            if (!spd_.nfe)
                throw Error(QStringLiteral("O componente de NF-e não está disponível."));
            // The default model is worked out once and written through the reference, so later
            // rows and the owning form reuse it.
            if (caminhoRTM_.isEmpty())
                caminhoRTM_ = caminhoRtmPadrao(*spd_.nfe);
            spd_.nfe->ExportarDanfe(QStringLiteral("1"), xml, caminhoRTM_, 1, caminho, false);
        }
    } catch (const std::exception& e) {
        // Covers the missing-component errors raised above as well, which therefore also carry
        // this prefix.
        throw Error(QStringLiteral(" Falha ao obter a DANFE da NFe!\r") + exceptionMessage(e));
    }
    return caminho;
}

void ImpressaoDocumentosEdoc::imprimeDocumento(db::Query& selecao)
{
    // The service prints the selection's current row itself, so the printer name and the component
    // are not used on this path.
    if (servico_.imprime) {
        servico_.imprime(selecao);
        return;
    }
    const QString& xml = xmlParaImpressao(xmlDaLinha(selecao), nfce_ ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"),
                                          campoImpressao(selecao, "numero_documento"));
    if (nfce_) {
        if (!spd_.nfce)
            throw Error(QStringLiteral("O componente de NFC-e não está disponível."));
        spd_.nfce->ImprimirDanfce(QStringLiteral("1"), xml, QString(), impressora_);
    } else {
        if (!spd_.nfe)
            throw Error(QStringLiteral("O componente de NF-e não está disponível."));
        spd_.nfe->ImprimirDanfe(QStringLiteral("1"), xml, QString(), impressora_);
    }
}

// Callers must have filled key 5 beforehand, because the invoices are taken from there and not
// from a parameter. The result says whether key 5 held any invoice; with none, nothing is sent to
// the output callback.
bool ImpressaoDocumentosEdoc::conferenciaNFe(const QStringList& carimbo, bool naImpressora)
{
    std::optional<QImage> logotipo;
    try {
        logotipo = core::logotipoEmpresa();
    } catch (...) {
        logotipo.reset();   // the copy prints without the logo
    }
    db::Query q(kBaseImpressaoEdoc);
    // The one query object serves only to reach the database; the report runs its own reading with
    // key 5 and the stamp.
    ConferenciaNFe c = documentoConferenciaNFe(q.database(), logotipo, workstationNow().time(), {kChaveConferenciaEdoc, carimbo});
    if (c.notas == 0)
        return false;
    if (saida_)
        saida_(std::move(c.documento), naImpressora);
    return true;
}

void ImpressaoDocumentosEdoc::imprimeNFe(db::Query& selecao)
{
    // Cleared even before the empty check, so ids left by an earlier run cannot slip into this
    // run's conference copy.
    core::limpaClausulaIn(kChaveConferenciaEdoc);
    if (selecao.isEmpty()) {
        ui::dialogs().warning(kNenhumDocumentoImpressao);
        // Raised outside the try below, so it goes straight to the caller.
        throw Abort();
    }
    try {
        selecao.first();
        // Read from the first row alone and applied to the whole run; rows are not switched
        // between roads one by one.
        const bool estradaPdf = selecao.fieldByName(QStringLiteral("imprime_documento_pdf")).asInteger() != 0;
        ResultadoImpressaoEdoc resultado;
        QStringList pdfs;
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            const QVariant id = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).value();
            const bool oficial = documentoOficial(selecao);
            if (estradaPdf) {
                // On the PDF road an unofficial row is not refused: it only waits under key 5 for
                // the copy decided after the loop.
                if (!oficial)
                    core::insereClausulaIn(kChaveConferenciaEdoc, id);
                else
                    pdfs << exportaDocumento(selecao, xmlDaLinha(selecao));
            } else if (oficial) {
                imprimeDocumento(selecao);
                // Set only once the print call has returned. If it throws, the catch below ends
                // the run and the remaining rows are not tried.
                resultado.impresso = true;
            } else if (campoImpressao(selecao, "situacao") == QLatin1String("C") && tarjaCancelada(selecao)) {
                // On the printer road only a cancelled invoice with its stamp flag set qualifies
                // for the conference copy; other unofficial rows are listed as refused.
                core::insereClausulaIn(kChaveConferenciaEdoc, id);
            } else {
                resultado.recusados << campoImpressao(selecao, "numero_documento");
            }
        }
        // The PDFs go to the printer as one merged job after the loop, so a failed export on any
        // row means none of them is printed.
        if (!pdfs.isEmpty()) {
            imprimeArquivoEdoc(uneDocumentosEdoc(pdfs, QStringLiteral("Danfe")));
            resultado.impresso = true;
        }
        // The cancelled copy follows the state of the last row.
        selecao.last();
        // conferenciaNFe comes last in the condition because it prints as a side effect; it must
        // run only when both tests on the row have passed.
        if (campoImpressao(selecao, "situacao") == QLatin1String("C") && tarjaCancelada(selecao)
            && conferenciaNFe(carimboCanceladoEdoc(), true))
            resultado.impresso = true;
        mostraResultadoImpressao(resultado);
    } catch (const Abort&) {
        // Stands before the general handler so that an Abort reaches the caller instead of
        // becoming a red log line.
        throw;
    } catch (const std::exception& e) {
        // A document that did not print must not look printed.
        linha(exceptionMessage(e), Qt::red);
    }
}

void ImpressaoDocumentosEdoc::previewNFe(db::Query& selecao)
{
    core::limpaClausulaIn(kChaveConferenciaEdoc);
    if (selecao.isEmpty()) {
        ui::dialogs().warning(kNenhumDocumentoImpressao);
        // Unlike imprimeNFe, an empty selection just returns here, without an Abort.
        return;
    }
    QStringList sDanfes;
    linha(QStringLiteral("Buscando documentos eletrônicos..."));
    try {
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            if (!documentoOficial(selecao)) {
                core::insereClausulaIn(kChaveConferenciaEdoc, selecao.fieldByName(QStringLiteral("id_nota_fiscal")).value());
                continue;
            }
            linha(QStringLiteral("Realizando download da NF-e ") + campoImpressao(selecao, "numero_documento") + QStringLiteral(" ..."));
            const QString chave = campoImpressao(selecao, "chave_acesso");
            QString xml = xmlDaLinha(selecao);
            // Falls back to the recipient's XML folder when the row has no XML; skipped when the
            // service supplies the PDF, as the XML would not be used.
            if (xml.isEmpty() && spd_.nfe && !servico_.pdf) {
                xml = leXmlArquivo(spd_.nfe->DiretorioXmlDestinatario() + chave + QStringLiteral("-nfe.xml"));
                gravarXmlNFe(selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat(), QStringList{xml});
            }
            sDanfes << exportaDocumento(selecao, xml);
            // Lets pending window events run between rows, so the log lines appear while a long
            // selection is exported.
            QCoreApplication::processEvents();
        }
        if (!sDanfes.isEmpty()) {
            linha(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."));
            core::abreArquivo(uneDocumentosEdoc(sDanfes, QStringLiteral("Danfe")));
        }
    } catch (const std::exception& e) {
        // The failure is only logged, so the conference copy below still runs, with the ids
        // collected before the row that failed.
        linha(exceptionMessage(e), Qt::red);
    }

    // The conference copy of the others.
    selecao.last();
    // The last row's state chooses the stamp for the whole copy: "C" with the stamp flag gives
    // "Cancelado", "C" without it is turned away below, and other states give "Conferência".
    const bool cancelada = campoImpressao(selecao, "situacao") == QLatin1String("C");
    db::Query conferencia(kBaseImpressaoEdoc);
    conferencia.sql() << "SELECT COUNT(*) FROM kavro.clausula_in ci WHERE ci.chave = :chave";
    conferencia.paramByName(QStringLiteral("chave")).setAsInteger(kChaveConferenciaEdoc);
    conferencia.open();
    // No ids under key 5 means every row was official or the walk failed before meeting another
    // kind, so there is nothing to copy.
    if (conferencia.field(0).asInteger() == 0)
        return;
    if (cancelada && !tarjaCancelada(selecao)) {
        ui::dialogs().warning(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"));
        throw Abort();
    }
    conferenciaNFe(cancelada ? carimboCanceladoEdoc() : carimboConferenciaEdoc(), false);
}

void ImpressaoDocumentosEdoc::gerenciaExportacao(db::Query& selecao, const QString& caminho,
                                                 const std::function<void(const QString&, const QString&, double)>& exportarXmlNFe)
{
    // Rows are exported whatever their state, and an exception from the callback ends the walk,
    // leaving the later rows unwritten.
    for (selecao.first(); !selecao.eof(); selecao.next())
        exportarXmlNFe(campoImpressao(selecao, "chave_acesso"), caminho, selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
}

void ImpressaoDocumentosEdoc::tratarDocumentoImportado(const QString& vTipo, const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel)
{
    // Only the exact word "Exportar" saves the file; other values, "Imprimir" included, open the
    // document on the screen.
    if (vTipo == QLatin1String("Exportar"))
        exportaDocumentoImportado(documento);
    else
        visualizaDocumentoImportado(documento, abaNFSeVisivel);
}

namespace {

// Q_XMLMDeExportados: the stored copy of a key, only rows with XML.
struct CopiaArmazenadaEdoc {
    // Tells "no row" apart from a row whose XML text is empty: the query shuts out NULL but not an
    // empty string, which is why the viewer still has a folder fallback.
    bool existe = false;
    QString arquivo_zip_nome;
    QString arquivo_xml;
};

CopiaArmazenadaEdoc copiaArmazenada(const QString& chave)
{
    db::Query q(kBaseImpressaoEdoc);
    q.sql() << "SELECT m.chave, m.arquivo_zip_nome, m.arquivo_xml"
            << "  FROM kavro_fis.mde_xmlnfe m"
            << " WHERE m.chave = :chave"
            << "   AND m.arquivo_xml IS NOT NULL";
    q.paramByName(QStringLiteral("chave")).setAsString(chave);
    q.open();
    if (q.eof())
        return {};
    return {true, q.fieldByName(QStringLiteral("arquivo_zip_nome")).asString(), q.fieldByName(QStringLiteral("arquivo_xml")).asString()};
}

// The template folder must end with a separator, since the relative path is appended directly.
QString modeloDacteEdoc(const TspdCTe& cte) { return cte.DiretorioTemplates() + QStringLiteral("Dacte/retrato.rtm"); }

// The plant's CT-e of that key: its id (0 when none) and whether its XML is stored.
struct CTeDaChaveEdoc {
    double id_cte = 0;
    bool comXml = false;
};
CTeDaChaveEdoc cteDaChave(const QString& chave)
{
    db::Query q(kBaseImpressaoEdoc);
    q.sql() << "SELECT c.id_cte, c.arquivo_cte FROM kavro_fis.cte c WHERE c.chave_acesso = :chave";
    q.paramByName(QStringLiteral("chave")).setAsString(chave);
    q.open();
    if (q.eof())
        return {};
    // Fields are read by position, so the SELECT must keep id_cte first and arquivo_cte second.
    return {q.field(0).asFloat(), !q.field(1).asString().isEmpty()};
}

} // namespace

void ImpressaoDocumentosEdoc::exportaDocumentoImportado(const DocumentoImportadoEdoc& documento)
{
    const CopiaArmazenadaEdoc copia = copiaArmazenada(documento.chave);
    if (!copia.existe) {
        linha(QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz..."), Qt::red);
        return;
    }
    ui::FileChooserRequest pedido;
    pedido.kind = ui::FileChooserKind::Save;
    pedido.filter = QStringLiteral("Xml Files (.xml)|.xml");
    pedido.fileName = copia.arquivo_zip_nome + QStringLiteral(".xml");
    const QString arquivo = ui::dialogs().saveFile(pedido);
    // An empty name means the user closed the dialog, which is not an error.
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    // An existing file of that name is emptied first, so no tail of longer old content remains
    // after the new XML.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(copia.arquivo_xml.toUtf8()) < 0)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(arquivo) + QStringLiteral("."));
    linha(QStringLiteral("Documento eletrônico salvo na pasta selecionada..."), Qt::darkGreen);
}

void ImpressaoDocumentosEdoc::visualizaDocumentoImportado(const DocumentoImportadoEdoc& documento, bool abaNFSeVisivel)
{
    // Compared in capitals, so "CTe" and "cte" both match; kinds other than CT-e and NF-e are
    // ignored without a message.
    const QString especie = documento.especie.toUpper();
    const bool cte = especie == QLatin1String("CTE");
    if (!cte && especie != QLatin1String("NFE"))
        return;
    const CopiaArmazenadaEdoc copia = copiaArmazenada(documento.chave);
    if (!copia.existe) {
        ui::dialogs().warning(kNenhumDocumentoImpressao);
        throw Abort();
    }
    linha(cte ? QStringLiteral("Buscando documento eletrônico...") : QStringLiteral("Buscando documentos eletrônicos..."));
    // Only a "Fechada" document with the NFS-e tab hidden goes on. An "Aberta" one stops here,
    // after the stored copy was confirmed and the search line logged.
    if (documento.situacao != QLatin1String("Fechada") || abaNFSeVisivel)
        return;
    linha((cte ? QStringLiteral("Realizando download da CT-e ") : QStringLiteral("Realizando download da NF-e ")) + documento.nota_entrada
          + QStringLiteral(" ..."));
    const QString caminho = caminhoLivreEdoc(buscarPastaTemporaria(), documento.chave + QStringLiteral(".pdf"));
    QString xml = copia.arquivo_xml;
    if (cte) {
        if (!spd_.cte)
            throw Error(QStringLiteral("O componente de CT-e não está disponível."));
        if (xml.isEmpty())
            xml = leXmlArquivo(spd_.cte->DiretorioXmlTomadorServico() + documento.chave + QStringLiteral("-cte.xml"));
        // The plant's record of the CT-e keeps the XML it lacked.
        const CTeDaChaveEdoc registro = cteDaChave(documento.chave);
        // Done before the export, so the record keeps its XML even if the DACTE then fails. An id
        // of 0 means no CT-e with this key, and an XML already stored is not overwritten.
        if (registro.id_cte > 0 && !registro.comXml)
            setarXmlCTe({xml}, registro.id_cte);
        // The DACTE's own model: the form's model is the DANFE's.
        spd_.cte->ExportarDACTEParaPDF(xmlParaImpressao(xml, QStringLiteral("CT-e"), documento.nota_entrada), modeloDacteEdoc(*spd_.cte),
                                       caminho, 1);
    } else {
        if (!spd_.nfe)
            throw Error(QStringLiteral("O componente de NF-e não está disponível."));
        if (xml.isEmpty()) {
            xml = leXmlArquivo(spd_.nfe->DiretorioXmlDestinatario() + documento.chave + QStringLiteral("-nfe.xml"));
            gravarXmlNFe(documento.id_nota_fiscal, QStringList{xml});
        }
        // Uses the same shared model path as exportaDocumento, so whichever runs first sets it for
        // both.
        if (caminhoRTM_.isEmpty())
            caminhoRTM_ = caminhoRtmPadrao(*spd_.nfe);
        spd_.nfe->ExportarDanfe(QStringLiteral("1"), xmlParaImpressao(xml, QStringLiteral("NF-e"), documento.nota_entrada), caminhoRTM_, 1,
                                caminho, false);
    }
    // A component may return without an error and without a file; stopping here keeps a path that
    // does not exist out of the merge.
    if (!QFileInfo::exists(caminho))
        return;
    linha(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), cte ? QColor(Qt::darkGreen) : QColor(Qt::black));
    // A single PDF still goes through the merge, which gives it the usual prefix and timestamp
    // name instead of the bare access key.
    core::abreArquivo(uneDocumentosEdoc({caminho}, cte ? QStringLiteral("Dactes") : QStringLiteral("Danfe")));
}

} // namespace kavro::edoc
