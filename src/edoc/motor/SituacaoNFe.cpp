/*
 * Records the states of an NF-e and turns a SEFAZ reply into a normalised result and a coloured
 * line. lerConsultaEdoc gives a raw reading whose state field still holds the numeric status;
 * montarRetornoNFe tests it for contingency, has normalizarRetorno convert the status to a letter,
 * then adjusts the result. The setters run inside unidadeSituacaoEdoc, which puts a title before
 * an error. Helpers that take the document's name, file suffix or key tag as arguments serve the
 * MDF-e rules as well.
 */
#include "edoc/motor/SituacaoNFe.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/xml/Xml.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace kavro::edoc {
namespace {

const QString kBaseSituacaoNFe = QStringLiteral("Data_Base");

template <class Corpo>
void unidadeSituacaoNFe(const QString& mensagem, Corpo corpo)
{
    unidadeSituacaoEdoc(mensagem, std::function<void()>(corpo));
}

QDateTime dataAutorizacaoNFe(const QString& texto) { return dataHoraRetornoEdoc(texto, QStringLiteral("autorização")); }

const QString& kPrefixoDocumento = kFalhaLeituraEdoc;
const QString& kPrefixoNFe = kFalhaRetornoNFeEdoc;

} // namespace

// Runs corpo and rewrites its failure as mensagem, "\r" and the original text. It opens no
// transaction, so committing is up to corpo. An Abort passes untouched, which is why its handler
// stands before the general one.
void unidadeSituacaoEdoc(const QString& mensagem, const std::function<void()>& corpo)
{
    try {
        corpo();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(mensagem + QStringLiteral("\r") + exceptionMessage(e));
    }
}

// Accepts only "dd/MM/yyyy HH:mm:ss" once trimmed: an empty text, an ISO form with "T" or a time
// without seconds raises an error instead of reaching the database as an invalid date.
QDateTime dataHoraRetornoEdoc(const QString& texto, const QString& qual)
{
    const QDateTime d = QDateTime::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!d.isValid())
        throw Error(QStringLiteral("Data de %1 inválida: '%2'.").arg(qual, texto));
    return d;
}

void setarSituacaoNFeProcessamento(double id_nota)
{
    unidadeSituacaoNFe(QStringLiteral("Problemas ao setar a NFe em processamento"), [&] {
        db::Query q(kBaseSituacaoNFe);
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(USER)"
                << "   WHERE ID_NOTA_FISCAL = :id_nota;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("id_nota").setAsFloat(id_nota);
        q.execSql();
    });
}

void setarSituacaoNFeAutorizada(double id_nota, const QString& data_autorizacao, const QString& numero_protocolo)
{
    unidadeSituacaoNFe(QStringLiteral("Problemas ao setar a NFe para Autorizada"), [&] {
        if (numero_protocolo.trimmed().isEmpty())
            throw Error(QStringLiteral("O retorno da SEFAZ não trouxe o protocolo de autorização."));
        const QDateTime data = dataAutorizacaoNFe(data_autorizacao);
        db::Query q(kBaseSituacaoNFe);
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A', DATA_AUTORIZACAO = :data_autorizacao,"
                << "         NUMERO_PROTOCOLO = :numero_protocolo"
                << "   WHERE ID_NOTA_FISCAL = :id_nota;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("data_autorizacao").setAsDateTime(data);
        q.paramByName("numero_protocolo").setAsString(numero_protocolo);
        q.paramByName("id_nota").setAsFloat(id_nota);
        q.execSql();
    });
}

void setarSituacaoNFeDenegada(double id_nota)
{
    unidadeSituacaoNFe(QStringLiteral("Problemas ao setar a situação da NFe para Denegada!"), [&] {
        db::Query q(kBaseSituacaoNFe);
        q.sql() << "BEGIN"
                << "  KAVRO_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE(:id_nota);"
                << "  COMMIT;"
                << "END;";
        q.paramByName("id_nota").setAsFloat(id_nota);
        q.execSql();
    });
}

void setarSituacaoNFeDigitacao(double id_nota, const QString& motivo)
{
    unidadeSituacaoNFe(QStringLiteral("Problemas ao setar a NFe em digitação"), [&] {
        db::Transaction unidade(db::Database::named(kBaseSituacaoNFe));
        db::Query q(kBaseSituacaoNFe);
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :id_nota;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("id_nota").setAsFloat(id_nota);
        q.execSql();
        setarFormaEmissaoNFe(int(id_nota), 1, motivo);
        unidade.commit();
    });
}

// Takes the snapshot that restauraEstadoEnvioNFe writes back, so it must be read before a send
// changes the row. A column added here needs adding there too. Without a row, only the id is
// filled.
EstadoEnvioNFe leEstadoEnvioNFe(double id_nota)
{
    db::Query q(kBaseSituacaoNFe);
    q.sql() << "SELECT SITUACAO, USUARIO_TRANSMISSAO, FORMA_EMISSAO, JUSTIFICATIVA_CONTINGENCIA FROM KAVRO_NFE.NOTA_FISCAL"
            << " WHERE ID_NOTA_FISCAL = :id_nota";
    q.paramByName("id_nota").setAsFloat(id_nota);
    q.open();
    EstadoEnvioNFe e;
    e.id_nota = id_nota;
    if (q.eof())
        return e;
    e.situacao = q.fieldByName(QStringLiteral("SITUACAO")).value();
    e.usuarioTransmissao = q.fieldByName(QStringLiteral("USUARIO_TRANSMISSAO")).value();
    e.formaEmissao = q.fieldByName(QStringLiteral("FORMA_EMISSAO")).value();
    e.justificativaContingencia = q.fieldByName(QStringLiteral("JUSTIFICATIVA_CONTINGENCIA")).value();
    return e;
}

void restauraEstadoEnvioNFe(const EstadoEnvioNFe& e)
{
    unidadeSituacaoNFe(QStringLiteral("Problemas ao devolver a NFe à situação anterior ao envio"), [&] {
        db::Transaction unidade(db::Database::named(kBaseSituacaoNFe));
        db::Query q(kBaseSituacaoNFe);
        q.sql() << "UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = :situacao, USUARIO_TRANSMISSAO = :usuario,"
                << "       FORMA_EMISSAO = :forma, JUSTIFICATIVA_CONTINGENCIA = :justificativa"
                << " WHERE ID_NOTA_FISCAL = :id_nota";
        q.paramByName("situacao").setValue(e.situacao);
        q.paramByName("usuario").setValue(e.usuarioTransmissao);
        q.paramByName("forma").setValue(e.formaEmissao);
        q.paramByName("justificativa").setValue(e.justificativaContingencia);
        q.paramByName("id_nota").setAsFloat(e.id_nota);
        q.execSql();
        // The UPDATE above carries no COMMIT of its own, so this call ends the unit.
        unidade.commit();
    });
}

void gravarReciboNFe(double id_nota, const QString& recibo)
{
    unidadeSituacaoNFe(QStringLiteral("Problemas ao setar o recibo na NFe! "), [&] {
        db::Query q(kBaseSituacaoNFe);
        q.sql() << "BEGIN"
                << "  KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE;"
                << "  UPDATE KAVRO_NFE.NOTA_FISCAL SET NUMERO_RECIBO = :pNumeroRecibo WHERE ID_NOTA_FISCAL = :pIdNota;"
                << "  COMMIT;"
                << "  KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE;"
                << "END;";
        q.paramByName("pNumeroRecibo").setAsString(recibo);
        q.paramByName("pIdNota").setAsFloat(id_nota);
        q.execSql();
    });
}

void gravarXmlNFe(double id_nota, const QStringList& xml)
{
    // Reverses the split of xmlDestinatarioEdoc. Empty text returns at once, so an absent XML does
    // not overwrite the stored one.
    const QString texto = xml.join(QStringLiteral("\r\n"));
    if (texto.isEmpty())
        return;
    unidadeSituacaoNFe(QStringLiteral("Problemas ao setar o XML na NFe!"), [&] {
        db::Query q(kBaseSituacaoNFe);
        q.sql() << "UPDATE KAVRO_NFE.NOTA_FISCAL SET ARQUIVO_NFE = :xml WHERE ID_NOTA_FISCAL = :id_nota";
        q.paramByName("xml").setAsString(texto);
        q.paramByName("id_nota").setAsFloat(id_nota);
        q.execSql();
    });
}

QString descricaoSituacao(const QString& letra)
{
    // No letter, no query. A failure of the query below gets no title here; normalizarRetorno adds
    // its own.
    if (letra.isEmpty())
        return {};
    db::Query q(kBaseSituacaoNFe);
    q.sql() << "SELECT KAVRO_NFE.DESCRICAO_SITUACAO(:situacao, NULL) DESCRICAO FROM DUAL";
    q.paramByName("situacao").setAsString(letra);
    q.open();
    return q.eof() ? QString() : q.fieldByName("DESCRICAO").asString().left(100);
}

// Fields change meaning between the two records. In leitura, situacao is the numeric status and
// descricaoSituacao the reason; they become codigoRetorno and descricaoRetorno. In the result,
// situacao is a letter and descricaoSituacao its description from the database. A result passed in
// again would fail, since a letter is not a number.
core::TRetornoManager normalizarRetorno(const core::TRetornoManager& leitura, double id)
{
    try {
        core::TRetornoManager r;
        r.id_documento = id;
        r.chaveAcesso = leitura.chaveAcesso;
        // The key is cut by position, counted from 0. With 55 001 000000123 1 starting at position
        // 20, the model is "55", the series "001", the number "000000123" and the form "1". A key
        // that is too short gives short or empty pieces, not an error.
        r.digitoChaveAcesso = r.chaveAcesso.right(1);
        r.modeloDocumento = r.chaveAcesso.mid(20, 2);
        r.serie_documento = r.chaveAcesso.mid(22, 3);
        r.numero_documento = r.chaveAcesso.mid(25, 9);
        r.formaEmissao = r.chaveAcesso.mid(34, 1);
        // Needs model 55 as well. The word counts only with a space on each side; at the very
        // start or end of the text, form 4 in the key decides.
        r.EPEC = r.modeloDocumento == QLatin1String("55")
            && (leitura.descricaoSituacao.contains(QLatin1String(" EPEC ")) || r.formaEmissao == QLatin1String("4"));
        r.codigoRetorno = leitura.situacao;
        r.descricaoRetorno = leitura.descricaoSituacao;
        bool numero = false;
        // numero tells an unreadable status from a real 0: " 100 " gives 100, while an empty text
        // would otherwise go on as 0.
        const int cStat = leitura.situacao.trimmed().toInt(&numero);
        if (!numero)
            throw Error(QStringLiteral("'%1' não é um número inteiro válido.").arg(leitura.situacao));
        r.situacao = core::converterCStatSituacao(cStat);
        r.descricaoSituacao = descricaoSituacao(r.situacao);
        r.protocolo = leitura.protocolo;
        r.dataAutorizacao = leitura.dataAutorizacao;
        r.protocoloCancelamento = leitura.protocoloCancelamento;
        r.dataCancelamento = leitura.dataCancelamento;
        r.protocoloEncerramento = leitura.protocoloEncerramento;
        r.dataEncerramento = leitura.dataEncerramento;
        r.recibo = leitura.recibo;
        r.XML = leitura.XML;
        r.xmlDestinatario = leitura.XML.join(QStringLiteral("\r\n"));
        return r;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(kPrefixoDocumento + QStringLiteral("\r") + exceptionMessage(e));
    }
}

// Judges by the wording of the reply, with each fragment allowed anywhere in the text. For mode
// EPEC, "124 - EPEC enviado" holds EPEC, 124 and ENVIAD and answers true; the cut word fits
// enviado and enviada alike. A mode outside these four, such as SCAN, answers false.
bool registradaEmContingenciaEdoc(const QString& texto, const QString& modo)
{
    const QString t = texto.toUpper();
    const QString nomeModo = modo.toUpper();
    const auto tem = [&](const char* parte) { return t.contains(QLatin1String(parte)); };
    if (nomeModo == QLatin1String("FS-DA"))
        return tem("REGISTRADA") && tem("999");
    if (nomeModo == QLatin1String("CONTINGENCIA"))
        return tem("REGISTRADA");
    if (nomeModo == QLatin1String("DPEC"))
        return tem("DPEC") && tem("124") && tem("RECEBIDO");
    if (nomeModo == QLatin1String("EPEC"))
        return tem("EPEC") && tem("124") && (tem("RECEBIDO") || tem("ENVIAD"));
    return false;
}

// registrada must come from registradaEmContingenciaEdoc with the same modo: once it is true, any
// mode other than FS-DA and CONTINGENCIA is given code 124 here.
void ajustaRetornoContingenciaEdoc(core::TRetornoManager& r, bool registrada, const QString& modo)
{
    // Does not depend on registrada, yet the hint lasts only when that is false; otherwise
    // descricaoRetorno is replaced below.
    if (r.EPEC && r.codigoRetorno == QLatin1String("468"))
        r.descricaoRetorno += QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e Realize a "
                                             "Trasmissão da NFe Novamente.");
    if (!registrada)
        return;
    const QString nomeModo = modo.toUpper();
    const bool registro = nomeModo == QLatin1String("FS-DA") || nomeModo == QLatin1String("CONTINGENCIA");
    r.codigoRetorno = registro ? QStringLiteral("999") : QStringLiteral("124");
    // Overrides the letter derived from the status. P together with modo in descricaoFormaEmissao
    // is what the line functions show in green, and they compare the mode with its exact capitals.
    r.situacao = QStringLiteral("P");
    r.descricaoSituacao = QStringLiteral("Processamento");
    r.descricaoRetorno = nomeModo == QLatin1String("CONTINGENCIA") ? QStringLiteral("MDFe emitido em Contingência")
                                                                   : QStringLiteral("NFe emitida em Contingência ") + modo;
    r.descricaoFormaEmissao = modo;
}

core::TRetornoManager montarRetornoNFe(double id, const core::TRetornoManager& leitura, const QString& modo)
{
    try {
        // Tested on the raw reading, where the reason is still in descricaoSituacao. Even a
        // registered contingency needs a numeric status, or the next call throws.
        const bool contingencia = registradaEmContingenciaEdoc(leitura.descricaoSituacao, modo);
        core::TRetornoManager r = normalizarRetorno(leitura, id);
        ajustaRetornoContingenciaEdoc(r, contingencia, modo);
        return r;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // An error from normalizarRetorno already has a prefix, so the text ends up as NF-e
        // prefix, reading prefix and cause, parted by "\r".
        throw Error(kPrefixoNFe + QStringLiteral("\r") + exceptionMessage(e));
    }
}

core::TRetornoManager lerConsultaNFe(const QString& resposta, const QString& chave)
{
    return lerConsultaEdoc(resposta, chave, QStringLiteral("chNFe"));
}

// Tries the XML reader first and falls back to the tags in the raw text when the reply is not XML
// or has no status. Exceptions other than XmlError leave the function.
core::TRetornoManager lerConsultaEdoc(const QString& resposta, const QString& chave, const QString& marcaChave)
{
    core::TRetornoManager leitura;
    bool lida = true;
    try {
        leitura = core::lerRetornoSefaz(resposta);
    } catch (const xml::XmlError&) {
        lida = false;
    }
    if (!lida || leitura.situacao.trimmed().isEmpty()) {
        const auto entre = [&](const char* tag) {
            return core::extrairTextoEntreMarcas(resposta, QStringLiteral("<%1").arg(QLatin1String(tag)),
                                                 QStringLiteral("</%1").arg(QLatin1String(tag)))
                .trimmed();
        };
        // Drops what the first try filled, so the two readings do not mix.
        leitura = {};
        leitura.situacao = entre("cStat");
        leitura.protocolo = entre("nProt");
        // The temporary of toLatin1 lives to the end of the full expression, so the pointer stays
        // valid while entre runs.
        if (!marcaChave.isEmpty())
            leitura.chaveAcesso = entre(marcaChave.toLatin1().constData());
        leitura.descricaoSituacao = entre("xMotivo");
        leitura.XML = QStringList{resposta};
    }
    // normalizarRetorno cuts model, series and number out of the key, so the one consulted stands
    // in for a missing one.
    if (leitura.chaveAcesso.trimmed().isEmpty())
        leitura.chaveAcesso = chave;
    return leitura;
}

std::optional<QStringList> xmlDestinatarioNFe(const QString& pasta, const QString& chave)
{
    return xmlDestinatarioEdoc(pasta, chave, QStringLiteral("-nfe.xml"));
}

std::optional<QStringList> xmlDestinatarioEdoc(const QString& pasta, const QString& chave, const QString& sufixo)
{
    if (pasta.trimmed().isEmpty() || chave.trimmed().isEmpty())
        return std::nullopt;
    QFile f(QDir(pasta).filePath(chave.trimmed() + sufixo));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString texto = QString::fromUtf8(f.readAll());
    // Keeps "\r" out of the elements: "a\r\nb" gives {"a", "b"}, which gravarXmlNFe joins back to
    // the same text. An empty file gives one empty string, which gravarXmlNFe and gravarXmlMDFe
    // skip.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return texto.split(QLatin1Char('\n'));
}

LinhaResultadoEdoc linhaResultadoNFe(const core::TRetornoManager& r, const QString& documento)
{
    const QString inicio = documento + QStringLiteral(": ") + r.numero_documento + QStringLiteral(" : ");
    const QString comCodigo = inicio + QStringLiteral("Código ") + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    const QString& s = r.situacao;
    static const QStringList contingencias{QStringLiteral("FS-DA"), QStringLiteral("DPEC"), QStringLiteral("SCAN"), QStringLiteral("EPEC")};
    // The first test that fits decides. These green lines leave the code out; a P in another form
    // goes on to red, as in "NFe: 000000123 : Código 204  " and the reason.
    if ((s == QLatin1String("P") && contingencias.contains(r.descricaoFormaEmissao)) || s == QLatin1String("C"))
        return {inicio + r.descricaoRetorno, QColor(Qt::darkGreen)};
    if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        return {comCodigo, QColor(Qt::red)};
    // Catches the letters without a rule here, E and an empty state among them.
    if (s != QLatin1String("A"))
        return {comCodigo, QColor(Qt::black)};
    return {inicio + r.descricaoRetorno, QColor(Qt::darkGreen)};
}

LinhaResultadoEdoc linhaResultadoDocumentoEdoc(const core::TRetornoManager& r, const QString& documento, const QString& formaContingencia,
                                               const QStringList& verdes)
{
    const QString inicio = documento + QStringLiteral(": ") + r.numero_documento + QStringLiteral(" : Resultado: ");
    const QString comCodigo = inicio + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    const QString& s = r.situacao;
    // C, P, D and G are settled before verdes is looked at, so listing one of them there changes
    // nothing.
    if ((s == QLatin1String("P") && r.descricaoFormaEmissao == formaContingencia) || s == QLatin1String("C"))
        return {inicio + r.descricaoRetorno, QColor(Qt::darkGreen)};
    if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        return {comCodigo, QColor(Qt::red)};
    if (!s.isEmpty() && verdes.contains(s))
        return {comCodigo, QColor(Qt::darkGreen)};
    return {comCodigo, QColor(Qt::black)};
}

// Turns a failure of corpo into a new selection and a red log line, then returns normally, so the
// caller is not told of it. Without a log the message is dropped. An Abort goes up with neither
// step done.
void executaOuReselecionaEdoc(const std::function<void()>& corpo, const std::function<void()>& reselecionar,
                              const ui::Progress& log)
{
    try {
        corpo();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        if (reselecionar)
            reselecionar();
        if (log)
            log(exceptionMessage(e), Qt::red);
    }
}

} // namespace kavro::edoc
