/*
 * Mails the XML and PDF of NF-e and CT-e documents to an entity's billing addresses, and builds
 * the e-mail lines that are appended to a note's own text. The two gerenciaReenvio methods walk a
 * selection and hand each row to enviarEmailNFe or enviarEmailCTe. Those write the XML and export
 * the PDF to the temporary folder first, because enviaAosEnderecos then sends both files once per
 * address found by abreEnderecosEmail. The SMTP account travels in the component's EmailSettings,
 * shared state that is refilled before each send. A failed send ends in falhaEmail, which logs it
 * even when the rest of the run is silent.
 */
#include "edoc/papeis/EmailDocumentosEdoc.h"

#include "edoc/motor/IFiscalComponents.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QRegularExpression>

namespace kavro::edoc {
namespace {

// Connection name given to both queries opened here, the address list and the recipients of a
// note.
const QString kBaseEmailEdoc = QStringLiteral("Data_Base");

// Builds a comma-separated list one address at a time: an empty list plus "a" gives "a", and "a"
// plus "b" gives "a,b". The blank test avoids a leading comma.
QString juntaEnderecoEmail(const QString& lista, const QString& endereco)
{
    return lista.trimmed().isEmpty() ? endereco : lista + QLatin1Char(',') + endereco;
}

// Turns the gathered addresses into key=value lines. With no address at all the result is empty,
// without even a subject, so appending it changes nothing.
QStringList linhasEmailTX2(const DestinatariosEmailNFe& d, bool nfse)
{
    QString destinatarios = d.destinatarios;
    QString transportadoras = d.transportadoras;
    // The lists arrive joined by commas, but the NFS-e lines carry semicolons: "a,b" becomes
    // "a;b". The replacement works on local copies, so the caller's struct keeps its commas.
    if (nfse) {
        destinatarios.replace(QLatin1Char(','), QLatin1Char(';'));
        transportadoras.replace(QLatin1Char(','), QLatin1Char(';'));
    }
    const bool temDestinatario = !destinatarios.trimmed().isEmpty();
    const bool temTransportadora = !transportadoras.trimmed().isEmpty();
    QStringList linhas;
    // Carriers go in blind copy only when there is a recipient to address. When only carriers have
    // addresses they move up to EmailDestinatario, so the message still has a main addressee.
    if (temDestinatario && temTransportadora)
        linhas << QStringLiteral("EmailDestinatario=") + destinatarios << QStringLiteral("EmailCCo=") + transportadoras;
    else if (temDestinatario)
        linhas << QStringLiteral("EmailDestinatario=") + destinatarios;
    else if (temTransportadora)
        linhas << QStringLiteral("EmailDestinatario=") + transportadoras;
    else
        return linhas;
    // Reached only when some address exists. The AnexaPDF=1 line belongs to the NF-e variant
    // alone.
    if (nfse)
        linhas << QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : ") + d.numero_documento
               << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
    else
        linhas << QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : ") + d.numero_documento
               << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ") << QStringLiteral("AnexaPDF=1");
    return linhas;
}

// The attachments of one document, removed when its e-mails are done.
struct AnexosEmailEdoc {
    QString xml, pdf;
    // Only works out the two paths, named after the access key; nothing is created yet. The folder
    // and the key are joined directly, so the folder must come with its trailing separator.
    explicit AnexosEmailEdoc(const QString& chave)
    {
        const QString pasta = buscarPastaTemporaria();
        if (pasta.isEmpty())
            throw Error(QStringLiteral("Não foi possível criar a pasta temporária dos anexos do e-mail."));
        xml = pasta + chave + QStringLiteral(".xml");
        pdf = pasta + chave + QStringLiteral(".pdf");
    }
    // Runs on exceptions too, so a failed export or send also clears the files. The result of
    // remove is ignored, since the PDF may never have been produced.
    ~AnexosEmailEdoc()
    {
        QFile::remove(xml);
        QFile::remove(pdf);
    }
    // Joins the lines with CRLF and writes them as UTF-8, replacing any earlier file of the same
    // key. The file is closed when f goes out of scope, before the component is asked to attach
    // it.
    void gravaXml(const QStringList& linhas) const
    {
        QFile f(xml);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(linhas.join(QStringLiteral("\r\n")).toUtf8()) < 0)
            throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(xml, f.errorString()));
    }
};

// Copies the account and address of the current row of q, which must be open and on a row. CC and
// CCo are cleared because the settings object outlives the message and would otherwise carry over
// earlier copies.
void configuraEmail(TEmailSettings& s, db::Query& q, const QString& assunto, const QString& mensagem)
{
    s.ServidorSmtp = q.fieldByName(QStringLiteral("servidor_smtp")).asString();
    s.Porta = q.fieldByName(QStringLiteral("porta_smtp")).asInteger();
    s.EmailRemetente = q.fieldByName(QStringLiteral("email_remetente")).asString();
    s.Usuario = q.fieldByName(QStringLiteral("usuario_aut_smtp")).asString();
    s.Senha = q.fieldByName(QStringLiteral("senha_email")).asString();
    s.EmailDestinatario = q.fieldByName(QStringLiteral("email")).asString();
    s.CC.clear();
    s.CCo.clear();
    s.Assunto = assunto;
    s.Mensagem = mensagem;
}

// Splits the stored XML into lines. A column absent from the selection gives an empty list. The
// pattern tries CRLF first, so "a\r\nb" yields two lines and not an empty third one between them.
QStringList linhasXmlEmail(db::Query& q, const char* coluna)
{
    const db::Field* f = q.findField(QLatin1String(coluna));
    return f ? f->asString().split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))) : QStringList();
}

} // namespace

// Q_email: the distinct billing addresses of the entity, each with the company's SMTP account.
void abreEnderecosEmail(db::Query& q, double id_entidade, int codigo_empresa)
{
    // The join with parametros repeats the company's account on each address row. It also means
    // that a company without a parametros row yields no rows at all, just like an entity without a
    // billing address.
    q.sql() << "SELECT DISTINCT e.email, p.servidor_smtp, p.email_remetente, p.porta_smtp, p.usuario_aut_smtp, p.senha_email"
            << "  FROM kavro_ven.entidade_email e"
            << " CROSS JOIN kavro_nfe.parametros p"
            << " WHERE e.tipo_mail = 'FA'"
            << "   AND e.id_entidade = :id_entidade"
            << "   AND p.codigo_empresa = :codigo_empresa"
            << " ORDER BY e.email";
    q.paramByName(QStringLiteral("id_entidade")).setAsFloat(id_entidade);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(codigo_empresa);
    q.open();
}

// Gathers the billing addresses of a note in one query: rows marked 'D' come from its recipient,
// rows marked 'T' from its carrier. A note without a carrier simply contributes no 'T' rows.
DestinatariosEmailNFe destinatariosEmailNFe(int id_nota)
{
    db::Query q(kBaseEmailEdoc);
    q.sql() << "SELECT 'D' AS tipo, e.email, n.numero_documento"
            << "  FROM kavro_nfe.nota_fiscal n"
            << "  JOIN kavro_ven.entidade_email e ON e.id_entidade = n.id_entidade_dest"
            << " WHERE n.id_nota_fiscal = :id_nota"
            << "   AND e.tipo_mail = 'FA'"
            << "UNION ALL"
            << "SELECT 'T' AS tipo, e.email, n.numero_documento"
            << "  FROM kavro_nfe.nota_fiscal n"
            << "  JOIN kavro_ven.transportadora t ON t.sequencial_transportadora = n.sequencial_transportadora"
            << "  JOIN kavro_ven.entidade_email e ON e.id_entidade = t.id_entidade"
            << " WHERE n.id_nota_fiscal = :id_nota"
            << "   AND e.tipo_mail = 'FA'";
    q.paramByName(QStringLiteral("id_nota")).setAsInteger(id_nota);
    q.open();
    DestinatariosEmailNFe d;
    for (; !q.eof(); q.next()) {
        const QString email = q.fieldByName(QStringLiteral("email")).asString();
        if (q.fieldByName(QStringLiteral("tipo")).asString() == QLatin1String("D"))
            d.destinatarios = juntaEnderecoEmail(d.destinatarios, email);
        else
            d.transportadoras = juntaEnderecoEmail(d.transportadoras, email);
        // Each row repeats the number of the same note, so overwriting it is harmless. With no
        // rows it keeps its initial value, which linhasEmailTX2 never reads because it returns
        // early.
        d.numero_documento = q.fieldByName(QStringLiteral("numero_documento")).asString();
    }
    return d;
}

QStringList linhasEmailTX2NFe(const DestinatariosEmailNFe& d) { return linhasEmailTX2(d, false); }
QStringList linhasEmailTX2NFSe(const DestinatariosEmailNFe& d) { return linhasEmailTX2(d, true); }

// Looks the addresses up by the note's id_nota and appends the lines to its text, so id_nota must
// be set beforehand.
void incluirEmailNFe(TNFe& nfe) { nfe.NFe << linhasEmailTX2NFe(destinatariosEmailNFe(nfe.id_nota)); }
void incluirEmailNFSe(TNFe& nfe) { nfe.NFe << linhasEmailTX2NFSe(destinatariosEmailNFe(nfe.id_nota)); }

// Plain concatenation: the templates directory has to end in a separator.
QString caminhoRtmPadrao(const TspdNFe& spdNFe) { return spdNFe.DiretorioTemplates() + QStringLiteral("Danfe/retrato.rtm"); }

EmailDocumentosEdoc::EmailDocumentosEdoc(TspdNFe* spdNFe, TspdCTe* spdCTe, QString& caminhoRTM, Log log, std::function<void()> habilitaBotoes)
    : spdNFe_(spdNFe), spdCTe_(spdCTe), caminhoRTM_(caminhoRTM), log_(std::move(log)), habilitaBotoes_(std::move(habilitaBotoes))
{
}

// Single gate to the log: nothing is written when the caller asked for silence or when no log
// callback was supplied.
void EmailDocumentosEdoc::linha(bool log, const QString& texto, const QColor& cor) const
{
    if (log && log_)
        log_(texto, cor);
}

// Sends one message per address, so recipients don't see each other. The attachments must already
// exist, and envia must use the same component whose settings are filled here. An exception from
// envia leaves the loop, and the remaining addresses get nothing.
void EmailDocumentosEdoc::enviaAosEnderecos(const MensagemEmailEdoc& m, double id_entidade, int codigo_empresa, TspdComponente& componente,
                                            const std::function<void()>& envia, bool log)
{
    linha(log, QStringLiteral("Configurando envio de email..."));
    linha(log, QStringLiteral("Carregando parâmetros..."));
    db::Query enderecos(kBaseEmailEdoc);
    abreEnderecosEmail(enderecos, id_entidade, codigo_empresa);
    // Only a warning: the loop below then has no rows and the method returns normally, without
    // reaching falhaEmail.
    if (enderecos.isEmpty())
        linha(log, m.semEndereco, Qt::red);
    for (; !enderecos.eof(); enderecos.next()) {
        linha(log, QStringLiteral("Enviando email..."));
        configuraEmail(componente.EmailSettings(), enderecos, m.assunto, m.corpo);
        envia();
        linha(log, QStringLiteral("Recuperando retorno..."));
        linha(log, m.sucesso, Qt::darkGreen);
    }
}

// Gives the buttons back before logging. Both branches pass true to linha, so the failure is
// written whatever log says; the silent case adds the document's name because no earlier lines
// tell which one it was.
void EmailDocumentosEdoc::falhaEmail(const std::exception& e, const QString& documento, bool log)
{
    if (habilitaBotoes_)
        habilitaBotoes_();
    const QString texto = exceptionMessage(e);
    // After authorisation the log is silent, but a document that was not mailed leaves its line.
    if (log)
        linha(true, texto, Qt::red);
    else
        linha(true, QStringLiteral("Falha no envio do e-mail ") + documento + QStringLiteral(": ") + texto, Qt::red);
}

// A missing component, an unwritable XML or a failed PDF export is thrown to the caller, since
// these steps precede the try. Only failures while looking up addresses or sending are turned into
// a log line.
void EmailDocumentosEdoc::enviarEmailNFe(const QString& chave_acesso, double /*id_nota*/, double id_entidade, const QString& numero_documento,
                                         const QString& nome_destinatario, int codigo_empresa, const QStringList& xml, bool log)
{
    if (!spdNFe_)
        throw Error(QStringLiteral("O componente de NF-e não está disponível para o envio de e-mail."));
    const AnexosEmailEdoc anexos(chave_acesso);
    // The default template is used only when no path is set, and is then kept for the following
    // notes.
    if (caminhoRTM_.isEmpty())
        caminhoRTM_ = caminhoRtmPadrao(*spdNFe_);
    anexos.gravaXml(xml);
    spdNFe_->ExportarDanfe(QStringLiteral("1"), xml.join(QStringLiteral("\r\n")), caminhoRTM_, 1, anexos.pdf, false);
    const MensagemEmailEdoc m{
        QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero_documento, QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"),
        QStringLiteral("Não  existe email cadastrado para destinatário: ") + nome_destinatario + QStringLiteral(", nota :") + numero_documento,
        QStringLiteral("! Nota: ") + numero_documento + QStringLiteral(" ! Destinatário :") + nome_destinatario};
    try {
        enviaAosEnderecos(m, id_entidade, codigo_empresa, *spdNFe_, [&] { spdNFe_->EnviarNotaDestinatarioAnexos(anexos.pdf, anexos.xml, QString()); },
                          log);
    } catch (const std::exception& e) {
        falhaEmail(e, QStringLiteral("da nota ") + numero_documento, log);
    }
}

// Unlike the NF-e method, the whole job is inside the try, including the component check and the
// PDF export. A failure therefore becomes a log line, and a loop over several CT-e goes on to the
// next one.
void EmailDocumentosEdoc::enviarEmailCTe(const QString& chave_acesso, double /*id_cte*/, double id_entidade, const QString& numero_documento,
                                         const QString& nome, int codigo_empresa, const QStringList& xml, bool log)
{
    try {
        if (!spdCTe_)
            throw Error(QStringLiteral("O componente de CT-e não está disponível para o envio de e-mail."));
        const AnexosEmailEdoc anexos(chave_acesso);
        anexos.gravaXml(xml);
        spdCTe_->ExportarDACTEParaPDF(xml.join(QStringLiteral("\r\n")), QString(), anexos.pdf, 1);
        const MensagemEmailEdoc m{
            QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + numero_documento,
            QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico"),
            QStringLiteral("Não existe email cadastrado para destinatário: ") + nome + QStringLiteral(", cte :") + numero_documento,
            QStringLiteral("! CTe: ") + numero_documento + QStringLiteral(" ! Destinatário :") + nome};
        enviaAosEnderecos(m, id_entidade, codigo_empresa, *spdCTe_,
                          [&] { spdCTe_->EnviarConhecimentoTomadorAnexos(anexos.xml, anexos.pdf, QString()); }, log);
    } catch (const std::exception& e) {
        falhaEmail(e, QStringLiteral("do CT-e ") + numero_documento, log);
    }
}

// One flag drives two things. After authorisation only rows with situacao "A" are mailed, and
// progress is not logged; otherwise each row is mailed whatever its situacao, with full logging.
// The selection is rewound first and left at its end.
void EmailDocumentosEdoc::gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (pEnviandoAposAutorizacao && selecao.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A"))
            continue;
        enviarEmailNFe(selecao.fieldByName(QStringLiteral("chave_acesso")).asString(), selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat(),
                       selecao.fieldByName(QStringLiteral("id_entidade_dest")).asFloat(),
                       selecao.fieldByName(QStringLiteral("numero_documento")).asString(), selecao.fieldByName(QStringLiteral("nome_dest")).asString(),
                       selecao.fieldByName(QStringLiteral("codigo_empresa")).asInteger(), linhasXmlEmail(selecao, "arquivo_nfe"),
                       !pEnviandoAposAutorizacao);
    }
}

// Picks the party that receives the CT-e e-mail. tomador_papel is the row index of the table, so
// the order of the rows must not change: 0 reads the REMETENTE columns, 3 the DESTINATARIO ones
// and 4 the TOMADOR ones.
ParteEmailCTe parteEmailCTe(db::Query& selecao)
{
    static const char* const kPartesCTe[][2] = {{"REMETENTE_ID_ENTIDADE", "REMETENTE_RAZAO_SOCIAL"},
                                                {"EXPEDIDOR_ID_ENTIDADE", "EXPEDIDOR_RAZAO_SOCIAL"},
                                                {"RECEBEDOR_ID_ENTIDADE", "RECEBEDOR_RAZAO_SOCIAL"},
                                                {"DESTINATARIO_ID_ENTIDADE", "DESTINATARIO_RAZAO_SOCIAL"},
                                                {"TOMADOR_ID_ENTIDADE", "TOMADOR_RAZAO_SOCIAL"}};
    ParteEmailCTe parte;
    const int papel = selecao.fieldByName(QStringLiteral("tomador_papel")).asInteger();
    // Keeps the index inside the five rows; with any other value parte is returned as constructed.
    if (papel >= 0 && papel <= 4) {
        parte.id_entidade = selecao.fieldByName(QLatin1String(kPartesCTe[papel][0])).asFloat();
        parte.nome = selecao.fieldByName(QLatin1String(kPartesCTe[papel][1])).asString();
    }
    return parte;
}

// Same filter and logging rule as gerenciaReenvioemails, but the addressee is resolved per row by
// parteEmailCTe, so the selection must also supply tomador_papel and the columns of the chosen
// party.
void EmailDocumentosEdoc::gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (pEnviandoAposAutorizacao && selecao.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A"))
            continue;
        const ParteEmailCTe parte = parteEmailCTe(selecao);
        enviarEmailCTe(selecao.fieldByName(QStringLiteral("chave_acesso")).asString(), selecao.fieldByName(QStringLiteral("id_cte")).asFloat(),
                       parte.id_entidade, selecao.fieldByName(QStringLiteral("numero_documento")).asString(), parte.nome,
                       selecao.fieldByName(QStringLiteral("codigo_empresa")).asInteger(), linhasXmlEmail(selecao, "arquivo_cte"),
                       !pEnviandoAposAutorizacao);
    }
}

} // namespace kavro::edoc
