// TSAT: one operation of the CF-e SAT client on one coupon.
#include "edoc/cupons/U_SAT.h"

#include "core/U_KAVRO_Sistema.h"
#include "edoc/motor/RegistrosNFeTexto.h"
#include "platform/core/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

namespace kavro::edoc {
namespace {

const QString kCaminhoEnviaSat = QStringLiteral("/ManagerAPIWeb/nfce/envia");
const QString kCaminhoConsultaSat = QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=");
const QString kCaminhoCancelaSat = QStringLiteral("/ManagerAPIWeb/nfce/cancela");
const QString kCaminhoImprimeSat = QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=");

// Compared as text, so the leading zero counts. The first lets a send go on to the consult; the
// second confirms a cancellation.
const QString kStatAutorizadoSat = QStringLiteral("06000");
const QString kStatCanceladoSat = QStringLiteral("07000");

// A missing column and a NULL both come back as an empty string, so the isEmpty() checks further
// on treat them alike.
QString campoSat(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QString::fromLatin1(nome));
    return f && !f->isNull() ? f->asString() : QString();
}

// A key as text in its shortest decimal form ("1234", not "1234.0").
QString chaveDecimalSat(double v)
{
    if (v == double(qint64(v)))
        return QString::number(qint64(v));
    return QString::number(v, 'g', 17);
}

// The emission date and time of a consult reply: "dd/mm/yyyy" and the time as the SAT manager sends it
// ("hh:mm:ss", "hhmmss" or "hh:mm").
QDateTime dataHoraEmissaoSat(const QString& data, const QString& hora)
{
    const QDate d = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return {};
    const QString h = hora.trimmed();
    // A format must match the whole text: "143005" fails the first and is read by the second as
    // 14:30:05, while "14:30" reaches the third.
    for (const char* formato : {"HH:mm:ss", "HHmmss", "HH:mm"}) {
        const QTime t = QTime::fromString(h, QString::fromLatin1(formato));
        if (t.isValid())
            return QDateTime(d, t);
    }
    // An unreadable time keeps the date, at midnight. Only a bad date yields an invalid value,
    // which makes AtualizarCupomSAT leave the authorisation date out.
    return QDateTime(d, QTime(0, 0));
}

} // namespace

// Loads one coupon's settings and stops at the first required one that is missing, so the later
// calls can rely on the address and the delimiter. The server is configured last, once the checks
// have passed.
TSAT::TSAT(double id_cupom, TTipoConexao tipoConexao, const db::Database& conexaoCupom)
    : sat_(std::make_unique<TF_SAT>(conexaoCupom))
{
    db::Query& q = tipoConexao == TTipoConexao::tcDBE ? sat_->Q_PDV_CUPOM : sat_->Q_PDV_CUPOM_DBE;
    q.close();
    q.paramByName(QStringLiteral("id_cupom")).setAsFloat(id_cupom);
    q.open();
    FPortaSat = campoSat(q, "SAT_PORTA");
    FIpSat = campoSat(q, "SAT_IP");
    FSequencialPDV = q.fieldByName(QStringLiteral("SEQUENCIAL_PDV")).asFloat();
    FNumeroCupom = campoSat(q, "NUMERO_CUPOM");
    FDelimitador = campoSat(q, "SAT_DELIMITADOR");
    FNomeImpressora = campoSat(q, "NFCE_IMPRESSORA");
    FSerie = campoSat(q, "SAT_SERIE");
    FFormaImpressao = campoSat(q, "FORMA_IMPRESSAO");
    const QString cnpjSoftwareHouse = campoSat(q, "CNPJ_SOFTWARE_HOUSE");
    const QString versao = campoSat(q, "SAT_VERSAO");
    const QString modelo = campoSat(q, "SAT_ID_MODELO_DOCUMENTO");
    const QString assinatura = campoSat(q, "SAT_SIGN_AC");
    const bool identificado = campoSat(q, "INFORMADO_CLIENTE") == QLatin1String("1");
    const QString uf = campoSat(q, "CLI_UF"), municipio = campoSat(q, "CLI_MUNI"), bairro = campoSat(q, "CLI_BAIRRO"),
                  endereco = campoSat(q, "CLI_END");
    // The same text is the IdIntegracao of the send and the search key of the consult; formatted
    // differently, the consult would not find the coupon just sent.
    FIdCupom = chaveDecimalSat(id_cupom);

    if (FPortaSat.isEmpty() || FIpSat.isEmpty())
        throw Error(QStringLiteral("Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."));
    // An empty delimiter would pass the contains() test in exigeDelimitador and split() would then
    // cut a reply between its characters, so it is refused here.
    if (FDelimitador.isEmpty())
        throw Error(QStringLiteral("O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
                                   "kavro_pdv.parametros campo sat_delimitador."));
    if (cnpjSoftwareHouse.isEmpty())
        throw Error(QStringLiteral("O CNPJ da Software House não está parametrizado."));
    if (versao.isEmpty())
        throw Error(QStringLiteral("A versão do SAT utilizado não está parametrizada."));
    if (modelo.isEmpty())
        throw Error(QStringLiteral("O modelo de documento utilizado para o SAT não está parametrizado."));
    if (assinatura.isEmpty())
        throw Error(QStringLiteral("A assinatura do SAT não está parametrizada."));
    if (identificado) {
        if (uf.isEmpty())
            throw Error(QStringLiteral("A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."));
        if (municipio.isEmpty())
            throw Error(QStringLiteral("O município do cliente não foi informado. Por favor verifique se o município está informado no "
                                       "cadastro do cliente."));
        if (bairro.isEmpty())
            throw Error(QStringLiteral("O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro "
                                       "do cliente."));
        if (endereco.isEmpty())
            throw Error(QStringLiteral("O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no "
                                       "cadastro do cliente."));
    }
    sat_->configuraServidor(FIpSat, FPortaSat);
}

// Loads the point of sale's settings without a coupon, which is enough for ImprimirCFE. FIdCupom
// and FDelimitador are not set here, so calls that look up the coupon by id or split a reply need
// the other constructor.
TSAT::TSAT(double sequencialPDV, const db::Database& conexaoCupom) : sat_(std::make_unique<TF_SAT>(conexaoCupom))
{
    db::Query& q = sat_->Q_PARAMETRO_PDV;
    q.close();
    q.paramByName(QStringLiteral("sequencial_pdv")).setAsFloat(sequencialPDV);
    q.open();
    FPortaSat = campoSat(q, "SAT_PORTA");
    FIpSat = campoSat(q, "SAT_IP");
    FSequencialPDV = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("SEQUENCIAL_PDV")).asFloat();
    FNomeImpressora = campoSat(q, "NFCE_IMPRESSORA");
    FSerie = campoSat(q, "SAT_SERIE");
    FFormaImpressao = campoSat(q, "FORMA_IMPRESSAO");
    if (FPortaSat.isEmpty() || FIpSat.isEmpty())
        throw Error(QStringLiteral("Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."));
    sat_->configuraServidor(FIpSat, FPortaSat);
}

TSAT::~TSAT() = default;

// Fills rCFe.NFCe with the TX2 text in a fixed order: opening lines, header tags, items, payments,
// optional printer, closing SALVAR. The list is cleared first, so building the same record again
// does not double it.
void TSAT::GerarTX2Sat(int, TNFCe& rCFe, const db::Query& q_Parametros, QObject*)
{
    rCFe.NFCe.clear();
    QStringList& tx2 = rCFe.NFCe;
    tx2 << QStringLiteral("Formato=tx2") << QStringLiteral("IdIntegracao=") + FIdCupom << QStringLiteral("INCLUIR");
    db::Query& cabecalho = sat_->Q_TagsSAT;
    try {
        db::MemDataset tags;
        cabecalho.close();
        // The header is looked up by rCFe.id_NFCe but the items and payments by FIdCupom, so the
        // caller must pass the record of the coupon this object was built for.
        cabecalho.paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(rCFe.id_NFCe);
        cabecalho.open();
        tagsCabecalhoSat(cabecalho, tags);
        if (!tags.isEmpty())
            TF_SAT::GerarTags(tx2, tags);

        // the items and the payments: each row of tags framed by its opening and closing lines
        const double idCupom = FIdCupom.toDouble();
        // Copies the query's rows into memory through montaTags and closes it before any text is
        // written. Two items give two INCLUIRITEM, tags, SALVARITEM groups; a query without rows
        // adds nothing, not even the frame.
        const auto partes = [&tx2, idCupom](db::Query& q, void (*montaTags)(db::Query&, db::MemDataset&), const QString& abre,
                                            const QString& fecha) {
            q.close();
            q.paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(idCupom);
            q.open();
            db::MemDataset linhas;
            montaTags(q, linhas);
            q.close();
            for (linhas.first(); !linhas.eof(); linhas.next()) {
                tx2 << abre;
                TF_SAT::GerarTags(tx2, linhas);
                tx2 << fecha;
            }
        };
        partes(sat_->Q_TagsSatItem, tagsItensSat, QStringLiteral("INCLUIRITEM"), QStringLiteral("SALVARITEM"));
        partes(sat_->Q_TagsRecebCupom, tagsPagamentosSat, QStringLiteral("INCLUIRPARTE=PAGAMENTO"), QStringLiteral("SALVARPARTE=PAGAMENTO"));

        const QString impressora = campoSat(q_Parametros, "NFCE_IMPRESSORA");
        // The printer is named in the text only for print form "E"; for other forms ImprimirCFE
        // fetches a PDF after the authorisation.
        if (campoSat(q_Parametros, "FORMA_IMPRESSAO") == QLatin1String("E") && !impressora.isEmpty())
            tx2 << QStringLiteral("Impressora=") + impressora;
        tx2 << QStringLiteral("SALVAR");
    } catch (const std::exception& e) {
        cabecalho.close();
        throw Error(QString::fromUtf8(e.what()));
    }
    cabecalho.close();
}

// A reply without the delimiter would split into one field and leave the status empty, so it is
// refused before parsing. This is also where an empty cancellation reply ends in an error.
void TSAT::exigeDelimitador(const QString& retorno) const
{
    if (!retorno.contains(FDelimitador))
        throw Error(QStringLiteral("O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do "
                                   "Delimitador configurado no NeverStop, por favor verifique."));
}

void TSAT::VerificarExcecaoSAT(const QString& retorno) const
{
    if (!retorno.toUpper().contains(QLatin1String("EXCEPTION")))
        return;
    QString resto = retorno;
    // Drops up to two leading fields so the message starts at the error text: with ";" as
    // delimiter, "12;AB;EXCEPTION x" becomes "EXCEPTION x". With fewer delimiters, whatever is
    // left is used.
    for (int n = 0; n < 2; ++n) {
        const qsizetype p = resto.indexOf(FDelimitador);
        if (p >= 0)
            resto = resto.mid(p + FDelimitador.size());
    }
    throw Error(QLatin1Char(' ') + trechoRespostaSat(resto));
}

QString TSAT::trechoRespostaSat(const QString& retorno) const
{
    return http::trechoResposta(retorno, sat_->credenciais(), QStringLiteral("SAT, resposta de erro"));
}

// With ";" as delimiter, "77;K1;06000;ok;fim" gives protocol "77", key "K1", status "06000" and
// description "ok;fim", since the tail is joined back. A field the reply lacks becomes empty, so a
// short reply cannot count as authorised.
QString TSAT::LerRetornoEnvioSAT(const QString& retorno)
{
    exigeDelimitador(retorno);
    const QStringList f = retorno.split(FDelimitador);
    FProtocolo = f.value(0);
    FChave = f.value(1);
    FStat = f.value(2);
    FDescricao = f.mid(3).join(FDelimitador);
    return FStat;
}

// The consult reply has its own layout: the key comes first, and the date, time and number sit at
// positions 4, 5 and 6, counted from zero. AtualizarCupomSAT reads these fields, so it must run
// after this.
void TSAT::LerRetornoConsultaSAT(const QString& retorno)
{
    exigeDelimitador(retorno);
    const QStringList f = retorno.split(FDelimitador);
    FChave = f.value(0);
    FStat = f.value(2);
    // Works with or without dashes: "2024-03-15" becomes "20240315" and then "15/03/2024", the
    // form dataHoraEmissaoSat parses. An empty date gives "//", which it rejects.
    const QString data = f.value(4).remove(QLatin1Char('-'));
    FDataEmissao = data.mid(6, 2) + QLatin1Char('/') + data.mid(4, 2) + QLatin1Char('/') + data.mid(0, 4);
    FHoraEmissao = f.value(5);
    FNumeroCupomConsulta = f.value(6);
    FNumeroCupom = FNumeroCupomConsulta;
    FDescricao = f.mid(9).join(FDelimitador);
}

QString TSAT::LerRetornoCancelamentoSAT(const QString& retorno)
{
    exigeDelimitador(retorno);
    const QStringList f = retorno.split(FDelimitador);
    FProtocolo = f.value(0);
    FStat = f.value(1);
    FDescricao = f.mid(2).join(FDelimitador);
    return FStat;
}

void TSAT::AtualizarCupomSAT(const QString& situacao)
{
    if (situacao.isEmpty())
        return;   // no row differs from an empty state
    const QDateTime autorizacao = dataHoraEmissaoSat(FDataEmissao, FHoraEmissao);
    // Decides both whether the statement names the date column and whether its parameter is set
    // below; the two must stay in step.
    const bool comData = situacao == QLatin1String("A") && autorizacao.isValid();
    db::Query& q = sat_->Q_AtualizaCupom;
    q.sql().clear();
    // COALESCE keeps an authorisation date already stored, and turns a NULL state into a blank,
    // because a bare NULL would never satisfy the <> test. A row already in the given state is not
    // touched, so repeated consults change nothing.
    q.sql() << QStringLiteral("UPDATE KAVRO_PDV.CUPOM")
            << QStringLiteral("   SET SITUACAO = :SITUACAO, CHAVE_ACESSO = :CHAVE_ACESSO, NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO,")
            << (comData ? QStringLiteral("       SERIE_NFE = :SERIE_NFE, DATA_AUTORIZACAO = COALESCE(DATA_AUTORIZACAO, :DATA_AUTORIZACAO)")
                        : QStringLiteral("       SERIE_NFE = :SERIE_NFE"))
            << QStringLiteral(" WHERE ID_CUPOM = :ID_CUPOM AND COALESCE(SITUACAO, ' ') <> :SITUACAO");
    q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    q.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(FChave);
    q.paramByName(QStringLiteral("NUMERO_DOCUMENTO")).setAsString(FNumeroCupomConsulta);
    q.paramByName(QStringLiteral("SERIE_NFE")).setAsString(FSerie);
    if (comData)
        q.paramByName(QStringLiteral("DATA_AUTORIZACAO")).setAsDateTime(autorizacao);
    q.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(FIdCupom.toDouble());
    try {
        q.execSql();
    } catch (const Error& e) {
        throw Error(QStringLiteral("Falha ao atualizar o cupom! ") + e.message());
    }
}

void TSAT::GravarTX2SAT(const QString& tx2)
{
    db::Query& q = sat_->Q_AtualizaCupom;
    q.sql().clear();
    q.sql() << QStringLiteral("UPDATE KAVRO_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM");
    q.paramByName(QStringLiteral("TXT2")).setAsString(tx2);
    q.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(FIdCupom.toDouble());
    try {
        q.execSql();
    } catch (const Error& e) {
        throw Error(QStringLiteral("Erro ao atualizar o TX2!") + QLatin1Char('\r') + e.message());
    }
}

// Sends the coupon, then consults it, because LerRetornoEnvioSAT gets no number or date, and
// prints last. By then the row may already be marked "A", so an error from here can also mean a
// coupon that was authorised but not printed.
core::TRetornoManager TSAT::enviarCFESat(int vExisteCST900, TNFCe& rCFe, const db::Query& q_Parametros, QObject* mmFita)
{
    try {
        GerarTX2Sat(vExisteCST900, rCFe, q_Parametros, mmFita);
        const QString tx2 = rCFe.NFCe.join(QStringLiteral("\r\n"));
        const QString resposta = sat_->textoResposta(sat_->post(kCaminhoEnviaSat, http::urlEncodedText(tx2)));
        // Done before the reply is judged, so the text sent is written to the coupon even when the
        // SAT refuses it.
        GravarTX2SAT(tx2);
        VerificarExcecaoSAT(resposta);
        if (resposta.isEmpty())
            throw Error(QStringLiteral("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"));
        if (LerRetornoEnvioSAT(resposta) != kStatAutorizadoSat)
            throw Error(QStringLiteral("Problema ao Enviar CFe ao SAT: ") + trechoRespostaSat(resposta));
        core::TRetornoManager retorno = ConsultarCFeSAT();
        ImprimirCFE(FChave);
        return retorno;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.") + QLatin1Char('\r')
                    + QString::fromUtf8(e.what()));
    }
}

// Asks by FIdCupom, so the key need not be known, and brings the coupon row into line with the
// answer. A status other than the two known ones sets no situacao, and AtualizarCupomSAT skips an
// empty one; the caller still gets the key and number.
core::TRetornoManager TSAT::ConsultarCFeSAT()
{
    core::TRetornoManager r;
    const QString resposta = sat_->textoResposta(sat_->get(kCaminhoConsultaSat + FIdCupom));
    if (resposta.isEmpty())
        throw Error(QStringLiteral("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"));
    // Tested before the general exception check and thrown as its own type, so a direct caller can
    // tell a coupon that is not there from a failure.
    if (resposta.toUpper().contains(QStringLiteral("NENHUM REGISTRO FOI ENCONTRADO")))
        throw TRegistroNaoEncontrado(QStringLiteral("O Cupom Consultado não foi encontrado no SAT."));
    VerificarExcecaoSAT(resposta);
    LerRetornoConsultaSAT(resposta);
    r.numero_documento = FNumeroCupomConsulta;
    r.chaveAcesso = FChave;
    if (FStat == kStatAutorizadoSat) {
        r.situacao = QStringLiteral("A");
        r.codigoRetorno = QStringLiteral("100");
        r.descricaoRetorno = QStringLiteral("Autorizado o uso da CFe pelo SAT.");
    } else if (FStat == kStatCanceladoSat) {
        r.situacao = QStringLiteral("C");
        r.codigoRetorno = QStringLiteral("101");
        r.descricaoRetorno = QStringLiteral("Cancelamento Homologado pelo SAT.");
    }
    AtualizarCupomSAT(r.situacao);
    return r;
}

// A refusal by status is returned, not thrown: situacao comes back empty and the reason is in
// descricaoRetorno. The coupon row is not updated here; a later ConsultarCFeSAT does that.
core::TRetornoManager TSAT::CancelarCFESAT(const QString& Chave_Acesso, const QString&)
{
    core::TRetornoManager r;
    const QString resposta =
        sat_->textoResposta(sat_->post(kCaminhoCancelaSat, http::urlEncodedText(QStringLiteral("chavenota=") + Chave_Acesso)));
    VerificarExcecaoSAT(resposta);
    if (LerRetornoCancelamentoSAT(resposta) == kStatCanceladoSat) {
        r.situacao = QStringLiteral("C");
        r.descricaoRetorno = FDescricao;
    } else {
        r.situacao.clear();
        r.descricaoRetorno = QLatin1Char('\r') + QStringLiteral(" Problema ao Cancelar CFe pelo SAT. ") + QLatin1Char('\r') + FStat
            + QStringLiteral(": ") + trechoRespostaSat(FDescricao);
    }
    return r;
}

// With "E" the SAT manager is asked to print by itself, on the named printer if one is set.
// Otherwise it is asked for a PDF address, and imprimePdf fetches and prints the file here. Either
// way the manager's text reply is returned.
QString TSAT::ImprimirCFE(const QString& chaveAcesso)
{
    try {
        const QString chave = QString::fromLatin1(http::urlEncodedText(chaveAcesso));
        if (FFormaImpressao == QLatin1String("E")) {
            QString caminho = kCaminhoImprimeSat + chave + QStringLiteral("&Url=0") + QStringLiteral("&ModoImpressao=impressora");
            if (!FNomeImpressora.isEmpty())
                caminho += QStringLiteral("&Impressora=") + QString::fromLatin1(http::urlEncodedText(FNomeImpressora));
            caminho += QStringLiteral("&quantidade=1");
            return sat_->textoResposta(sat_->get(caminho));
        }
        const QString resposta =
            sat_->textoResposta(sat_->get(kCaminhoImprimeSat + chave + QStringLiteral("&Url=1") + QStringLiteral("&ModoImpressao=PDF")));
        return imprimePdf(chaveAcesso, resposta);
    } catch (const std::exception& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

// The PDF whose address the SAT manager answered: fetched only from the SAT manager itself and only
// when it is a PDF, written under a new name in the library's private folder, printed through the
// desktop. Nothing is printed when any step fails.
QString TSAT::imprimePdf(const QString& chaveAcesso, const QString& resposta)
{
    const QUrl base(sat_->enderecoBase());
    // A relative answer such as "/pdf/1.pdf" takes scheme, host and port from the base and so
    // passes the test below; a full address must match all three, with a missing port counted as
    // 80.
    const QUrl endereco = base.resolved(QUrl(resposta.trimmed()));
    if (resposta.trimmed().isEmpty() || !endereco.isValid() || endereco.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0
        || endereco.host().compare(base.host(), Qt::CaseInsensitive) != 0 || endereco.port(80) != base.port(80))
        throw Error(QStringLiteral("O endereço do PDF do cupom não é do SAT (%1): o cupom não foi impresso.")
                        .arg(endereco.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)));
    const http::Response pdf = sat_->getEndereco(endereco.toString(QUrl::FullyEncoded));
    // Checking the first bytes as well catches an error page answered with status 200, which would
    // otherwise go to the printer.
    if (pdf.status != 200 || !pdf.body.startsWith("%PDF"))
        throw Error(QStringLiteral("O SAT não devolveu o PDF do cupom (HTTP %1): o cupom não foi impresso.").arg(pdf.status));

    const QString pasta = buscarPastaTemporaria();
    if (pasta.isEmpty())
        throw Error(QStringLiteral("A pasta temporária não pôde ser criada: o cupom não foi impresso."));
    QString chave = soDigitos(chaveAcesso).left(44);
    if (chave.isEmpty())
        chave = QStringLiteral("cupom");
    QTemporaryFile arquivo(QDir(pasta).filePath(chave + QStringLiteral("_XXXXXX.pdf")));
    // The destructor would otherwise delete the file on return, perhaps before the desktop's
    // printing program has read it; the file therefore stays in the folder.
    arquivo.setAutoRemove(false);
    // The flush makes a buffered write that fails, as on a full disk, show up here and not as a
    // truncated print.
    if (!arquivo.open() || arquivo.write(pdf.body) != pdf.body.size() || !arquivo.flush())
        throw Error(QStringLiteral("O PDF do cupom não pôde ser gravado: o cupom não foi impresso."));
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString caminho = arquivo.fileName();
    arquivo.close();
    if (!core::imprimeArquivo(caminho))
        throw Error(QStringLiteral("O PDF do cupom não pôde ser impresso."));
    return resposta;
}

} // namespace kavro::edoc
