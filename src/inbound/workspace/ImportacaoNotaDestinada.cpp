/*
 * Holds the steps that lead from a listed document to the import form: asking the tax authority
 * for its situation, judging situation and event codes, checking the layout and opening the form
 * on the stored XML. importarXmlNotaDestinada uses only the stored text and does not query the
 * situation or look at events itself, so its caller must run those checks first. Refusals share
 * one pattern: recusa writes a red line and throws Abort, which leaves the caller nothing more to
 * display. The database is the shared state, with the MD-e rows updated here and the stored XML
 * read by key.
 */
#include "inbound/workspace/ImportacaoNotaDestinada.h"

#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "framework/widgets/FormFactory.h"
#include "inbound/workspace/DownloadXmlForcado.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/xml/Xml.h"
#include "xmlimport/IImportacaoXml.h"

namespace kavro::inbound {

namespace {

const QString kBaseImportacao = QStringLiteral("Data_Base");

// Being noreturn, it lets callers use the checked value straight after the test, with no else or
// return.
[[noreturn]] void recusa(const ui::Progress& log, const QString& linha)
{
    log(linha, CorMensagem::Vermelho);
    throw Abort();
}

// The situation of a reply: the document packed in its last docZip when there is one, else the
// reply itself. Empty when the reply is no XML.
QString situacaoDaResposta(const QString& resposta, edoc::TspdNFe* nfe)
{
    pugi::xml_document d;
    try {
        xml::parse(d, resposta);
    } catch (const xml::XmlError&) {
        return {};
    }
    // Each pass overwrites the text, so of three docZip nodes the third is the one used.
    QString docZip;
    for (const pugi::xml_node& n : xml::descendants(d.document_element(), "docZip"))
        docZip = xml::text(n);
    // The CT-e query passes no component, so its reply is always read as it came; for an NF-e the
    // packed document takes its place when there is one.
    const QString documento = docZip.isEmpty() || !nfe ? resposta : nfe->DescompactarXMLZip(docZip);
    try {
        // The unpacked text may fail to parse as well. Both failures give an empty situation,
        // which consultarSituacaoSefaz refuses, so an unreadable reply never turns into a code.
        return core::lerRetornoConsulta(documento).situacao;
    } catch (const xml::XmlError&) {
        return {};
    }
}

} // namespace

// Any species other than "NFE", in whatever case, is queried as a CT-e. For an NF-e the state and
// the CNPJ come from the component created for the company, so the query is made in that company's
// name.
QString consultarSituacaoSefaz(const QString& especie, double codigoEmpresa, const QString& chave, const ui::Progress& log)
{
    edoc::exigeComponentesFiscais();
    QString codigo;
    if (especie.toUpper() == QLatin1String("NFE")) {
        const auto componente = edoc::criarSpdNFe(int(codigoEmpresa));
        const QString orgao = buscarCodigoOrgaoSefaz(componente->UF());
        log(QStringLiteral("Consultando situação da NFe na Sefaz."), CorMensagem::Preto);
        const QString resposta = componente->ConsultarDistribuicaoDFeChave(orgao, componente->CNPJ(), chave);
        codigo = situacaoDaResposta(resposta, componente.get());
    } else {
        const auto componente = edoc::criarSpdCTe(int(codigoEmpresa));
        log(QStringLiteral("Consultando situação do CTe na Sefaz."), CorMensagem::Preto);
        codigo = situacaoDaResposta(componente->ConsultarCT(chave), nullptr);
    }
    // a reply that cannot be read is no authorisation
    if (codigo.trimmed().isEmpty())
        recusa(log, QStringLiteral("Não foi possível obter a situação do documento na SEFAZ. Tente novamente mais tarde. "
                                   "Chave de acesso: ")
                        + chave);
    return codigo;
}

// Matches the whole text, not a prefix or a number: "2" is cancelled, "20" and "02" are not.
bool situacaoCancelada(const QString& codigo)
{
    for (const char* c : {"653", "101", "135", "151", "2", "3"})
        if (codigo == QLatin1String(c))
            return true;
    return false;
}

// Works on one row by its id, so other rows with the same key keep their situation. The red line
// comes after the update and is not written if that throws.
void marcarCancelada(double idMde, const QString& especie, const QString& chave, const ui::Progress& log)
{
    db::Query q(kBaseImportacao);
    q.sql() << "update kavro_fis.mde_consultaretorno set situacao_nfe = 'CANCELADA' where ID_MDECONSULTARETORNO = :ID_MDECONSULTARETORNO";
    q.paramByName("ID_MDECONSULTARETORNO").setAsFloat(idMde);
    q.execSql();
    log((especie.toUpper() == QLatin1String("NFE") ? QStringLiteral("Essa NFe foi cancelada na SEFAZ! Chave de acesso: ")
                                                   : QStringLiteral("Esse CTe foi cancelado na SEFAZ! Chave de acesso: "))
            + chave,
        CorMensagem::Vermelho);
}

// Codes are matched exactly and in upper case. desenhoLinhaImportacaoXml gives "3", "4", "DO" and
// "OR" a legend of their own but does not test for "X", so a change to this list should be weighed
// there too.
bool eventoRecusaEntrada(const QString& evento)
{
    for (const char* c : {"3", "4", "DO", "OR", "X"})
        if (evento == QLatin1String(c))
            return true;
    return false;
}

QString mensagemEventoRecusado(const QString& chave)
{
    return QStringLiteral("Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da Operação\", "
                          "\"Operação não realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: ")
         + chave;
}

// For an NF-e the text goes straight to versaoLayoutNFe; the parsing and the GTVe test below
// concern the other species only.
QString verificarVersaoXml(const QString& texto, const QString& especie, const QString& chave, const ui::Progress& log)
{
    if (especie.toUpper() == QLatin1String("NFE"))
        return xmlimport::versaoLayoutNFe(texto);
    pugi::xml_document d;
    xml::parse(d, texto);
    if (xml::localName(d.document_element()) == QLatin1String("GTVeProc")) {
        log(QStringLiteral("Erro ao importar XML - Tipo GTVe!"), CorMensagem::Vermelho);
        // Selected by key, so every row of the document is marked. The update runs before the line
        // announcing the removal, and the Abort then keeps the caller from going on with a
        // document that is no CT-e.
        db::Query q(kBaseImportacao);
        q.sql() << "UPDATE kavro_fis.mde_consultaretorno"
                << "   SET SITUACAO_NFE         = 'GTVe' "
                << "     , ARQUIVO_XML_INVALIDO = 'S'    "
                << "     , IGNORAR_IMPORTACAO   = 1        "
                << " WHERE chave = :chave";
        q.paramByName("chave").setAsString(chave);
        q.execSql();
        log(QStringLiteral("Chave de Acesso Removida da Listagem, Clique no botão Localizar para atualizar!"), CorMensagem::Preto);
        throw Abort();
    }
    // The version stays text, since callers compare it with "3.00" and "4.00" literally.
    return xml::attribute(d.document_element(), "versao");
}

// The form is created only after the version has passed, and belongs to the caller. Company and
// key are not set here; importarXmlNotaDestinada fills them in before showing it.
std::unique_ptr<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> carregarXmlCTe(const QString& texto, const QString& especie,
                                                                                     const QString& chave, QWidget* owner,
                                                                                     const ui::Progress& log)
{
    const QString versao = verificarVersaoXml(texto, especie, chave, log);
    if (versao != QLatin1String("4.00") && versao != QLatin1String("3.00"))
        recusa(log, QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!"));
    auto form = framework::FormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo>::create(owner);
    form->setXml(texto);
    form->ExecutaWS(especie);
    return form;
}

// A key may have several stored texts; the highest id wins, so with ids 10 and 25 the text of 25
// is returned. The key is trimmed before the comparison.
QString xmlArmazenado(const QString& chave)
{
    db::Query q(kBaseImportacao);
    q.sql() << "SELECT ARQUIVO_XML FROM kavro_fis.mde_xmlnfe WHERE chave = :chave ORDER BY id_xmlnfe DESC";
    q.paramByName("chave").setAsString(chave.trimmed());
    q.open();
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("ARQUIVO_XML")).asString();
}

// Runs in a fixed order: stored text, version check and binding, then for an NF-e the duplicate
// and supplier checks, and last the modal form. Nothing is shown to the user before all of them
// have passed.
void importarXmlNotaDestinada(const DadosImportacaoNota& d, QWidget* owner, const ui::Progress& log)
{
    // the reading and binding of the XML report any failure once, with the key
    auto passo = [&](const std::function<void()>& fn) {
        // Whatever fails inside a step leaves it as an Abort, so callers have one kind of refusal
        // to handle. The Abort thrown by a handler is not caught by the handler next to it, so it
        // goes straight out of the step.
        try {
            fn();
        } catch (const Abort& e) {
            recusa(log, QStringLiteral("Erro ao importar XML: ") + QString::fromUtf8(e.what())
                            + QStringLiteral(" - Chave de Acesso: ") + d.chave);
        } catch (const std::exception& e) {
            recusa(log, QStringLiteral("Erro ao importar XML: ") + QString::fromUtf8(e.what())
                            + QStringLiteral(" - Chave de Acesso: ") + d.chave);
        }
    };
    QString texto;
    passo([&] { texto = xmlArmazenado(d.chave); });
    // a document listed before its XML was downloaded: said as it is, not as a failure of the reading
    if (texto.isEmpty())
        recusa(log, QStringLiteral("O XML deste documento ainda não foi baixado; faça o download do XML antes de importar. "
                                   "Chave de Acesso: ")
                        + d.chave);
    std::unique_ptr<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> form;
    passo([&] {
        if (d.especie.toUpper() == QLatin1String("CTE"))
            form = carregarXmlCTe(texto, d.especie, d.chave, owner, log);
    });
    if (d.especie.toUpper() == QLatin1String("NFE")) {
        passo([&] {
            if (verificarVersaoXml(texto, QStringLiteral("NFE"), d.chave, log) != QLatin1String("4.00"))
                recusa(log, QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! "
                                           "Chave de Acesso: ")
                                + d.chave);
            form = framework::FormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo>::create(owner);
            // Set before ExecutaWS, so the form already knows company, state and key when it
            // processes the text.
            form->CodigoEmpresa = d.codigoEmpresa;
            form->UfEmpresa = d.ufEmpresa;
            form->nChaveAcesso = d.chave;
            form->setXml(texto);
            form->ExecutaWS(QStringLiteral("NFE"));
        });
        // The search is by company and key together: the same key entered under another company
        // does not stop this import. The pieces of the statement have no spaces at their ends and
        // rely on sql() keeping them apart.
        db::Query nota(kBaseImportacao);
        nota.sql() << "Select *" << "from kavro_mat.nota_entrada" << "where codigo_empresa = :codigo_empresa"
                   << "and chave_acesso_nfe = :chave_acesso";
        nota.paramByName("codigo_empresa").setAsFloat(d.codigoEmpresa);
        nota.paramByName("chave_acesso").setAsString(d.chave);
        nota.open();
        if (!nota.eof())
            recusa(log, QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\r"
                                       "Documento: ")
                            + nota.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString() + QStringLiteral("\rData de Entrada: ")
                            + nota.fieldByName(QStringLiteral("DATA_ENTRADA")).asString() + QStringLiteral("\rChave de Acesso: ")
                            + d.chave);
        // The emitter's CNPJ is not set anywhere here; it comes from the form once it has read the
        // XML, so this lookup cannot move above ExecutaWS.
        db::Query fornecedor(kBaseImportacao);
        fornecedor.sql() << "SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, E.UF "
                         << "  FROM KAVRO_MAT.FORNECEDOR F, KAVRO_VEN.ENTIDADE E"
                         << " WHERE F.ID_ENTIDADE = E.ID_ENTIDADE"
                         << "AND  E.CPF_CNPJ = :CGC";
        fornecedor.paramByName("CGC").setAsString(form->CNPJEmitente);
        fornecedor.open();
        if (fornecedor.eof())
            recusa(log, QStringLiteral("Fornecedor não cadastrado! Chave de Acesso: ") + d.chave);
        form->codigo_fornecedor = fornecedor.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    }
    // Common to both species. For a CT-e this is the first time the form receives company and key;
    // for an NF-e they are set again to the same values.
    form->CodigoEmpresa = d.codigoEmpresa;
    form->nChaveAcesso = d.chave;
    form->nEspecie = d.especie;
    // Blocks until the user closes the form, which is destroyed when this function returns.
    form->ShowModal();
}

} // namespace kavro::inbound
