/*
 * Sends service invoices (NFS-e) to the fiscal-document service in one batch and brings each
 * note's status in line with the replies. A reply line is split into a TRetornoManager by column
 * order, its status word is reduced to a letter where one is known, and aplicarSituacaoNFSe acts
 * on that letter. Sending and resolving handle failures per line or row, so one bad note doesn't
 * stop the others, while Abort ends the run. The class works on the caller's query and moves its
 * cursor; the free functions need just a connection and, where it matters, the company's data.
 */
#include "edoc/rotas/servico/ServicoNFSe.h"

#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QSaveFile>

namespace kavro::edoc {

namespace {

const QString kConsultaNFSe = QStringLiteral("/ManagerAPIWeb/nfse/consulta?Campos=");

QString camposNFSeTexto() { return camposConsultaNFSe().join(QLatin1Char(',')); }

QString campoSelecaoNFSe(db::Query& q, const char* nome) { return q.fieldByName(QString::fromLatin1(nome)).asString(); }

// Between the first `abre` at or after `de` and the next ")"; `fim` is where the search goes on.
QString entreMarcasNFSe(const QString& texto, const QString& abre, int de, int* fim)
{
    // Without the marker the result is empty and *fim stays at `de`, so a following search starts
    // from the same place.
    const int i = texto.indexOf(abre, de);
    if (i < 0) {
        *fim = de;
        return {};
    }
    // In "rps(12) série(A)" the marker "rps(" is at 0, the text starts at 4 and ")" is at 6: the
    // result is "12" and *fim is 6. Without a ")" the rest of the text is taken.
    const int inicio = i + abre.size();
    const int j = texto.indexOf(QLatin1Char(')'), inicio);
    *fim = j < 0 ? int(texto.size()) : j;
    return texto.mid(inicio, *fim - inicio);
}

void gravaArquivoNFSe(const QString& arquivo, const QByteArray& dados)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed or short
    // write leaves an earlier file of that name as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo));
}

// The service's city of the export and the prints: its own spelling for Velimor, else the company's.
QString cidadeArquivosNFSe(const QString& cidade) { return cidadeVelimorNFSe(cidade) ? QStringLiteral("VELIMOR") : cidade; }

} // namespace

const QStringList& camposConsultaNFSe()
{
    // The order is part of the contract: this list is sent as the request's Campos and then used
    // to read the reply by position. A name added here also needs an entry in the map of
    // lerLinhaConsultaServico, or its column is ignored.
    static const QStringList campos{QStringLiteral("nprotocolo"),     QStringLiteral("idintegracao"), QStringLiteral("motivo"),
                                    QStringLiteral("situacao"),       QStringLiteral("envemail"),     QStringLiteral("email"),
                                    QStringLiteral("dtCancelamento"), QStringLiteral("dtAutorizacao"), QStringLiteral("nrps"),
                                    QStringLiteral("serie"),          QStringLiteral("nprotcanc")};
    return campos;
}

// Works in two steps: the status word picks a letter, then certain phrases in the reason override
// it with "P". Both texts are compared in upper case.
QString letraSituacaoServico(const QString& situacao, const QString& motivo, bool epec, bool abaMDFe)
{
    const QString s = situacao.toUpper();
    const QString m = motivo.toUpper();
    const bool autorizado = m.contains(QLatin1String("AUTORIZADO"));
    // A word without a rule below goes through unchanged; lerRetornoNFSe counts on this to
    // recognise "REGISTRADA" and "PENDENTE".
    QString letra = situacao;
    if (s == QLatin1String("ENCERRADA"))
        letra = QStringLiteral("E");
    else if (s == QLatin1String("AUTORIZADA"))
        letra = QStringLiteral("A");
    else if (s == QLatin1String("CANCELADA"))
        letra = QStringLiteral("C");
    else if (s == QLatin1String("DENEGADA"))
        letra = QStringLiteral("G");
    else if (s == QLatin1String("REJEITADA") || s == QLatin1String("INUTILIZADA")) {
        // A rejection whose reason speaks of an authorised document, or one under EPEC, is still
        // open and becomes "P" instead of "D". "INUTILIZADA" in that same case keeps its word.
        if (!autorizado && !epec)
            letra = QStringLiteral("D");
        else if (s == QLatin1String("REJEITADA"))
            letra = QStringLiteral("P");
    } else if (s == QLatin1String("RECEBIDA") && (autorizado || epec))
        letra = QStringLiteral("P");
    // These phrases win over the letter chosen above: "REJEITADA" with the reason "Duplicidade" is
    // "D" up to here and leaves as "P".
    for (const char* processando : {"INDEVIDO", "EXISTE CT-E JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE"})
        if (m.contains(QLatin1String(processando)))
            return QStringLiteral("P");
    if (abaMDFe && m.contains(QLatin1String("POSTERIOR A DATA/HORA")))
        return QStringLiteral("P");
    return letra;
}

core::TRetornoManager lerLinhaConsultaServico(const QString& linha, const QString& delimitador, const QStringList& campos,
                                             bool abaNFSe, bool abaMDFe)
{
    const QStringList valores = camposLinhaServico(linha, delimitador);
    core::TRetornoManager r;
    r.retorno_completo = linha;
    // Keys are in lower case because the field names are lowered before the lookup. Several names
    // share a member, since each document type has its own word for it: nrps, nnf, nct and nmdf
    // all fill numero_documento. If a list held two of them, the later column would win.
    const QHash<QString, QString core::TRetornoManager::*> membros{
        {QStringLiteral("nprotocolo"), &core::TRetornoManager::protocolo},
        {QStringLiteral("nprotenvio"), &core::TRetornoManager::protocolo},
        {QStringLiteral("idintegracao"), &core::TRetornoManager::chaveAcesso},
        {QStringLiteral("chave"), &core::TRetornoManager::chaveAcesso},
        {QStringLiteral("cstat"), &core::TRetornoManager::codigoRetorno},
        {QStringLiteral("motivo"), &core::TRetornoManager::descricaoRetorno},
        {QStringLiteral("xmotivo"), &core::TRetornoManager::descricaoRetorno},
        {QStringLiteral("situacao"), &core::TRetornoManager::situacao},
        {QStringLiteral("envemail"), &core::TRetornoManager::eMailEnviado},
        {QStringLiteral("email"), &core::TRetornoManager::destinatariosEmail},
        {QStringLiteral("emailtomador"), &core::TRetornoManager::destinatariosEmail},
        {QStringLiteral("dtcancelamento"), &core::TRetornoManager::dataCancelamento},
        {QStringLiteral("dtautorizacao"), &core::TRetornoManager::dataAutorizacao},
        {QStringLiteral("nrps"), &core::TRetornoManager::numero_documento},
        {QStringLiteral("nnf"), &core::TRetornoManager::numero_documento},
        {QStringLiteral("numero"), &core::TRetornoManager::numero_documento},
        {QStringLiteral("nct"), &core::TRetornoManager::numero_documento},
        {QStringLiteral("nmdf"), &core::TRetornoManager::numero_documento},
        {QStringLiteral("serie"), &core::TRetornoManager::serie_documento},
        {QStringLiteral("nprotcanc"), &core::TRetornoManager::protocoloCancelamento},
        {QStringLiteral("xmldestinatario"), &core::TRetornoManager::xmlDestinatario},
        {QStringLiteral("dtencerramento"), &core::TRetornoManager::dataEncerramento},
        {QStringLiteral("nprotenc"), &core::TRetornoManager::protocoloEncerramento},
    };
    // Stops at the shorter of the two lists, so a line with fewer columns leaves the remaining
    // members at their defaults. Names without an entry are skipped without shifting the other
    // columns.
    for (int i = 0; i < campos.size() && i < valores.size(); ++i)
        if (const auto it = membros.constFind(campos.at(i).toLower()); it != membros.cend())
            r.*(it.value()) = valores.at(i);
    // Must follow the loop, because it needs status and reason together, whichever column came
    // first. EPEC isn't among the columns read here, so it has the struct's own default.
    r.situacao = letraSituacaoServico(r.situacao, r.descricaoRetorno, r.EPEC, abaMDFe);
    // For NFS-e the description is the status itself, which keeps a word such as "REGISTRADA"
    // readable after lerRetornoNFSe has turned the status into a letter.
    if (!r.situacao.isEmpty())
        r.descricaoSituacao = abaNFSe ? r.situacao : descricaoSituacao(r.situacao);
    return r;
}

// The service expects this city in a different spelling per operation: "VelimorSP" to resolve,
// "Velimor" to discard and "VELIMOR" for export and print. The comparison is case-sensitive, and
// any other city passes unchanged.
bool cidadeVelimorNFSe(const QString& cidade) { return cidade == QLatin1String("VELIMOR"); }

QString cidadeResolveNFSe(const QString& cidade) { return cidadeVelimorNFSe(cidade) ? QStringLiteral("VelimorSP") : cidade; }

QString cidadeDescarteNFSe(const QString& cidade) { return cidadeVelimorNFSe(cidade) ? QStringLiteral("Velimor") : cidade; }

QString consultarNFSePorHandle(const ConexaoServicoEdoc& servico, const QString& handle)
{
    return servico.get(kConsultaNFSe + camposNFSeTexto() + QStringLiteral("&visao=TspdNFSe&Filtro=handle=") + codificaValorServico(handle));
}

QString consultarNFSePorIntegracao(const ConexaoServicoEdoc& servico, const QString& idIntegracao)
{
    // The integration code is the note's own id: resolverNFSe passes id_nota_fiscal here, and
    // lerRetornoNFSe turns the returned code back into id_documento.
    return servico.get(kConsultaNFSe + camposNFSeTexto() + QStringLiteral("&visao=TspdNFSe&Filtro=idintegracao=")
                       + codificaValorServico(idIntegracao));
}

QString consultarNFSePorRps(const ConexaoServicoEdoc& servico, const QString& cnpj, const QString& numero, const QString& serie)
{
    // Just the values are encoded; the "+and+" joins are already in URL form, where "+" stands for
    // a blank.
    return servico.get(kConsultaNFSe + camposNFSeTexto() + QStringLiteral("&Visao=TspdNFSe&Filtro=cnpj=") + codificaValorServico(cnpj)
                       + QStringLiteral("+and+nrps=") + codificaValorServico(numero) + QStringLiteral("+and+serie=")
                       + codificaValorServico(serie));
}

QString consultarNFSeJaExistente(const ConexaoServicoEdoc& servico, const QString& cnpj, const QString& linha)
{
    int fim = 0;
    const QString rps = entreMarcasNFSe(linha, QStringLiteral("rps("), 0, &fim);
    // The search for the series starts where the RPS ended. `fim` is passed by value and by
    // address at once, which works because the function has its own copy of the start before it
    // writes the new end.
    const QString serie = entreMarcasNFSe(linha, QStringLiteral("série("), fim, &fim);
    return consultarNFSePorRps(servico, cnpj, rps, serie);
}

// Tests for nothing but the word, so an exception reply has to be ruled out first, as resolverNFSe
// does with validaException.
bool nfseEncontrada(const QString& resposta) { return !resposta.toUpper().contains(QLatin1String("NENHUM")); }

core::TRetornoManager lerRetornoNFSe(const QString& linha, const QString& delimitador)
{
    core::TRetornoManager r = lerLinhaConsultaServico(linha.trimmed(), delimitador, camposConsultaNFSe(), true);
    // The key column holds the integration code here. A text that isn't a number converts to 0,
    // which the callers treat as "no id".
    if (!r.chaveAcesso.trimmed().isEmpty())
        r.id_documento = r.chaveAcesso.trimmed().toLongLong();
    const QString s = r.situacao.toUpper();
    // Registered or pending notes count as "D", which makes aplicarSituacaoNFSe discard them at
    // the service and reopen them here. The test comes after the letters are set, as these two
    // words have none of their own.
    if (s == QLatin1String("REGISTRADA") || s == QLatin1String("PENDENTE"))
        r.situacao = QStringLiteral("D");
    // With the status "REGISTRADA" and no reason, the record ends with situacao "D" and
    // descricaoRetorno "REGISTRADA", so the log line still has a text.
    if (r.descricaoRetorno.isEmpty())
        r.descricaoRetorno = r.descricaoSituacao;
    return r;
}

QString buscarHandleNFSe(const ConexaoServicoEdoc& servico, const QString& cnpj, double id)
{
    // The cast to a whole number matters: QString::number on the double 12345678 would give
    // "1.23457e+07", which the filter couldn't match.
    const QString idTexto = QString::number(qint64(id));
    const QString resposta = servico.get(QStringLiteral("/ManagerAPIWeb/nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=")
                                         + codificaValorServico(cnpj) + QStringLiteral("+and+idintegracao=") + idTexto);
    if (resposta.toUpper().contains(QLatin1String("NENHUM")))
        throw Error(QStringLiteral("NFSe não encontrada no Manager e-Doc! CNPJ ") + cnpj + QStringLiteral("Código Integração: ") + idTexto);
    return resposta.trimmed();
}

void descartarNFSe(const ConexaoServicoEdoc& servico, const EmpresaNFSe& empresa, double id)
{
    try {
        // The discard works by handle while the caller has just the note's id, so the handle is
        // looked up first; a note unknown to the service raises here and nothing is posted.
        const QString handle = buscarHandleNFSe(servico, empresa.cnpj, id);
        const QString resposta =
            servico.post(QStringLiteral("/ManagerAPIWeb/nfse/descarta"),
                         {QStringLiteral("NomeCidade=") + codificaValorServico(cidadeDescarteNFSe(empresa.cidade)),
                          QStringLiteral("handle=") + codificaValorServico(handle)});
        validaException(resposta, servico.delimitador);
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao descartar NFse do Manager e-Doc!") + exceptionMessage(e));
    }
}

// `servico` and `gerarNFSe` are used without a test, so the context must bring both. The callbacks
// for log, buttons, key notice, number update and reselection may be empty; a missing `cancelada`
// raises an error when a cancelled note turns up.
ServicoNFSe::ServicoNFSe(Contexto contexto) : c_(std::move(contexto)) {}

void ServicoNFSe::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

// The callback receives the same query the calling loop is walking. In resolverNFSe the loop then
// goes on with next() from wherever the callback left the cursor.
void ServicoNFSe::falhaDaLinha(const std::exception& e, db::Query& selecao) const
{
    log(exceptionMessage(e), Qt::red);
    if (c_.reselecionar)
        c_.reselecionar(selecao);
}

QString ServicoNFSe::montarLoteNFSe(db::Query& selecao)
{
    // The batch is a text of lines joined by CR LF: first the format, the standard (left out for
    // Velimor) and the city, then each note's generated text in the order of the query.
    QStringList lote{QStringLiteral("formato=tx2")};
    if (!cidadeVelimorNFSe(c_.empresa.cidade))
        lote << QStringLiteral("padrao=TecnoNFSe");
    lote << QStringLiteral("nomecidade=") + c_.empresa.cidade;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        TNFe nfe;
        nfe.id_nota = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asInteger();
        // The note is marked as in processing before its text exists and before anything is sent.
        // If a later step of the batch raises, the notes reached so far keep that status, and
        // resolverNFSe can settle them.
        setarSituacaoNFeProcessamento(nfe.id_nota);
        if (c_.atualizarNumeroChave)
            c_.atualizarNumeroChave(selecao);
        // gerarNFSe gets a TNFe with nothing set but the id and leaves the text in nfe.NFe; the
        // number and key update has to come before it.
        c_.gerarNFSe(nfe);
        lote << nfe.NFe;
        log(QStringLiteral("NFSe ") + campoSelecaoNFSe(selecao, "numero_documento") + QStringLiteral(" adicionada ao lote."));
    }
    return lote.join(QStringLiteral("\r\n"));
}

void ServicoNFSe::enviarLoteNFSe(db::Query& selecao)
{
    log(QStringLiteral("Montando lote de envio NFSe..."));
    const QString lote = montarLoteNFSe(selecao);
    log(QStringLiteral("Enviando Lote...aguardando retorno..."));
    const QString resposta =
        c_.servico->post(QStringLiteral("/ManagerAPIWeb/nfse/envia"), {QStringLiteral("arquivo=") + codificaValorServico(lote)});
    // One post carries all the notes, but the reply is handled line by line, with its own try for
    // each line.
    for (const QString& linha : linhasRespostaServico(resposta)) {
        try {
            // An "already exists" line is let through without the handle test, since
            // trataLinhaLote finds that note by the RPS and series written in the message.
            if (!linha.contains(QLatin1String("EspdManNFSeJaExiste"), Qt::CaseInsensitive)) {
                // The handle is what stands before the first delimiter, so its position must be
                // above 0. An empty delimiter is set to -1 by hand, because indexOf would find an
                // empty text at 0.
                const int fim = c_.servico->delimitador.isEmpty() ? -1 : int(linha.indexOf(c_.servico->delimitador));
                if (fim <= 0)
                    break;   // no handle: the reading of the reply ends here
            }
            trataLinhaLote(linha, selecao);
        } catch (const Abort&) {
            // Abort leaves the whole batch, whereas another exception costs just its own line.
            throw;
        } catch (const std::exception& e) {
            falhaDaLinha(e, selecao);
        }
    }
}

void ServicoNFSe::trataLinhaLote(const QString& linha, db::Query& selecao)
{
    // Both branches end with a consultation reply in `resposta`, which the common tail checks,
    // applies and logs. A note already there needs one query; a new one is consulted, announced,
    // resolved and consulted again.
    const ConexaoServicoEdoc& s = *c_.servico;
    QString resposta;
    if (linha.contains(QLatin1String("EspdManNFSeJaExiste"), Qt::CaseInsensitive)) {
        resposta = consultarNFSeJaExistente(s, c_.empresa.cnpj, linha);
    } else {
        const QString handle = linha.left(linha.indexOf(s.delimitador));
        validaException(linha, s.delimitador);
        // the key dialog names the RPS of this line's own document, consulted by its handle
        const QString consulta = consultarNFSePorHandle(s, handle);
        validaException(consulta, s.delimitador);
        const core::TRetornoManager documento = lerRetornoNFSe(linhasRespostaServico(consulta).value(0), s.delimitador);
        QString rps = documento.numero_documento.trimmed();
        // Looks for the row with this id to show the number as the selection has it; otherwise the
        // RPS from the reply stays. An id of 0 matches no row. The loop leaves the cursor on the
        // row found, or at the end.
        for (selecao.first(); !selecao.eof(); selecao.next())
            if (documento.id_documento != 0 && selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat() == documento.id_documento) {
                rps = campoSelecaoNFSe(selecao, "numero_documento");
                break;
            }
        // Runs before the resolve request, which therefore waits until this callback returns.
        if (c_.informaChave)
            c_.informaChave(rps);
        s.post(QStringLiteral("/ManagerAPIWeb/nfse/resolve"),
               {QStringLiteral("NomeCidade=") + codificaValorServico(cidadeResolveNFSe(c_.empresa.cidade)),
                QStringLiteral("Handle=") + codificaValorServico(handle)});
        // The first consultation was made before the resolve, so the status has to be read anew.
        resposta = consultarNFSePorHandle(s, handle);
    }
    validaException(resposta, s.delimitador);
    // value(0) gives an empty text when the reply has no lines, where at(0) would go out of range.
    const core::TRetornoManager r = lerRetornoNFSe(linhasRespostaServico(resposta).value(0), s.delimitador);
    aplicarSituacaoNFSe(r);
    // Comes after the status is applied: if that raises, the failure is logged in place of a
    // result.
    exibirResultadoNFSe(r);
}

// Acts on A, G, C, P and D; any other status, such as a "RECEBIDA" left as a word, changes nothing
// and is merely logged by the caller.
void ServicoNFSe::aplicarSituacaoNFSe(const core::TRetornoManager& r)
{
    const double id = r.id_documento;
    if (r.situacao == QLatin1String("A")) {
        setarSituacaoNFeAutorizada(id, r.dataAutorizacao, r.protocolo);
    } else if (r.situacao == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == QLatin1String("C")) {
        // Without the callback the cancellation can't be recorded, so an error is raised instead
        // of passing over it in silence.
        if (!c_.cancelada)
            throw Error(QStringLiteral("Problemas ao setar a NFSe para Cancelada\rO cancelamento não está disponível no gerenciador e-Doc."));
        c_.cancelada(r);
    } else if (r.situacao == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
    } else if (r.situacao == QLatin1String("D")) {
        // The order matters: if the discard raises, the note isn't put back to Digitacao while the
        // service still holds it.
        descartarNFSe(*c_.servico, c_.empresa, id);
        setarSituacaoNFeDigitacao(id, QString());
    }
}

void ServicoNFSe::exibirResultadoNFSe(const core::TRetornoManager& r)
{
    const LinhaResultadoEdoc linha = linhaResultadoNFe(r, QStringLiteral("NFS-e"));
    log(linha.texto, linha.cor);
}

void ServicoNFSe::resolverNFSe(db::Query& selecao)
{
    const ConexaoServicoEdoc& s = *c_.servico;
    log(QStringLiteral("Resolvendo..."));
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        try {
            const double id = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat();
            log(QStringLiteral("NFSe ") + campoSelecaoNFSe(selecao, "numero_documento"));
            log(QStringLiteral("Consultando primeira tentativa..."));
            // The first try uses the integration code. The second, below, uses CNPJ, number and
            // series, and so also finds a note the service holds without that code.
            QString resposta = consultarNFSePorIntegracao(s, QString::number(qint64(id)));
            // An exception reply must stop here, since nfseEncontrada would take it for a found
            // note unless it contained "NENHUM".
            validaException(resposta, s.delimitador);
            if (!nfseEncontrada(resposta)) {
                log(QStringLiteral("  NFSe não localizada..."));
                log(QStringLiteral("Consultando segunda tentativa......"));
                resposta = consultarNFSePorRps(s, c_.empresa.cnpj, campoSelecaoNFSe(selecao, "numero_documento"), campoSelecaoNFSe(selecao, "serie"));
                validaException(resposta, s.delimitador);
            }
            if (nfseEncontrada(resposta)) {
                log(QStringLiteral("Resolvendo NFSe..."));
                core::TRetornoManager r = lerRetornoNFSe(linhasRespostaServico(resposta).value(0), s.delimitador);
                // found by its RPS without an integration code: it is the row being resolved
                if (r.id_documento == 0)
                    r.id_documento = id;
                aplicarSituacaoNFSe(r);
                exibirResultadoNFSe(r);
            } else {
                // Neither try found the note, so there is nothing to discard at the service and it
                // goes straight back to Digitacao to be sent again.
                setarSituacaoNFeDigitacao(id, QString());
                log(QStringLiteral("  NFSe não localizada, envie-a novamente..."));
            }
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            falhaDaLinha(e, selecao);
        }
    }
}

void ServicoNFSe::enviarEmailNFSe(int id, const QString& nome, const QString& numero, double idEntidade)
{
    const ConexaoServicoEdoc& s = *c_.servico;
    // The try spans all addresses: the first failure skips this note's remaining ones, but the
    // exception is logged and not passed on, so emailTodos continues with the next note.
    try {
        const QString assunto = QStringLiteral("Envio de Nota de Serviço Eletronica - ") + numero;
        const QString texto = QStringLiteral("Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: ") + numero;
        log(QStringLiteral("Configurando envio de email..."));
        log(QStringLiteral("Carregando parâmetros..."));
        db::Query enderecos;
        abreEnderecosEmail(enderecos, idEntidade, c_.empresa.codigoEmpresa);
        // No address is not an error: it is logged in red and the loop below runs zero times.
        if (enderecos.isEmpty())
            log(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome + QStringLiteral(", nota :") + numero, Qt::red);
        for (enderecos.first(); !enderecos.eof(); enderecos.next()) {
            const QStringList campos{QStringLiteral("EmailTomador=") + enderecos.fieldByName(QStringLiteral("email")).asString(),
                                     QStringLiteral("Handle=") + buscarHandleNFSe(s, c_.empresa.cnpj, id),
                                     QStringLiteral("CNPJ=") + c_.empresa.cnpj,
                                     QStringLiteral("NomeCidade=") + c_.empresa.cidade,
                                     QStringLiteral("Assunto=") + assunto,
                                     QStringLiteral("Texto=") + texto};
            log(QStringLiteral("Enviando email..."));
            // The fields are joined by CR LF and encoded once as a single block, so the values
            // inside must not be encoded beforehand, unlike in the other posts that encode value
            // by value.
            const QString resposta = s.post(QStringLiteral("/ManagerAPIWeb/nfse/email"), {codificaValorServico(campos.join(QStringLiteral("\r\n")))});
            log(QStringLiteral("Recuperando retorno..."));
            validaException(resposta, s.delimitador);
            log(resposta.trimmed() + QStringLiteral("! Nota: ") + numero + QStringLiteral(" ! Destinatário :") + nome, Qt::darkGreen);
        }
    } catch (const std::exception& e) {
        if (c_.habilitaBotoes)
            c_.habilitaBotoes(true);
        log(exceptionMessage(e), Qt::red);
    }
}

void ServicoNFSe::emailTodos(db::Query& selecao)
{
    // Walks the query from its first row whatever the cursor's position, and leaves it at the end.
    for (selecao.first(); !selecao.eof(); selecao.next())
        enviarEmailNFSe(selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asInteger(), campoSelecaoNFSe(selecao, "nome_dest"),
                        campoSelecaoNFSe(selecao, "numero_documento"), selecao.fieldByName(QStringLiteral("id_entidade_dest")).asFloat());
}

void ServicoNFSe::gerenciaReenvioemailsNFSe(db::Query& selecao)
{
    // Its destructor switches the buttons on again on each way out: a selection refused by an
    // exception, a "no" in the dialog or the normal end. It must be declared before the check
    // below to cover that one too.
    struct Fim {
        const Contexto& c;
        ~Fim()
        {
            if (c.habilitaBotoes)
                c.habilitaBotoes(true);
        }
    } fim{c_};
    verificaSelecaoReenviarEmailNFSe(selecao);
    if (!ui::dialogs().ask(QStringLiteral("Deseja reenviar o email da NFS-e?")))
        return;
    if (c_.habilitaBotoes)
        c_.habilitaBotoes(false);
    emailTodos(selecao);
}

void ServicoNFSe::gerenciaEnvioemailsNFSe(db::Query& selecao)
{
    // This variant neither checks the selection nor asks; it is for sending, not for sending
    // again.
    if (c_.habilitaBotoes)
        c_.habilitaBotoes(false);
    emailTodos(selecao);
    if (c_.habilitaBotoes)
        c_.habilitaBotoes(true);
}

bool enderecoDoServicoEdoc(const ConexaoServicoEdoc& servico, const QString& endereco) { return servico.enderecoDoServico(endereco); }

QString exportarXmlNFSe(const ConexaoServicoEdoc& servico, const EmpresaNFSe& empresa, const QDate& dataEmissao, const QString& numero,
                        const QString& pasta)
{
    // The same day serves as start and end of the period, so the export spans one day.
    const QString data = dataEmissao.toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList campos{QStringLiteral("DtInicial=") + data,      QStringLiteral("DtFinal=") + data,
                             QStringLiteral("NInicial=24323941"),      QStringLiteral("NFinal=24323941"),
                             QStringLiteral("Tipo=EMISSAO"),           QStringLiteral("NomeCidade=") + cidadeArquivosNFSe(empresa.cidade),
                             QStringLiteral("URL=1"),                  QStringLiteral("CNPJ=") + empresa.cnpj};
    const QString resposta = servico.post(QStringLiteral("/ManagerAPIWeb/nfse/exportaxml"), {codificaValorServico(campos.join(QStringLiteral("\r\n")))});
    validaException(resposta, servico.delimitador);
    // With URL=1 the reply is used as the address of the file, which needs a second request to
    // fetch.
    const QByteArray xml = servico.baixaArquivo(resposta.trimmed());
    // Looks at the first non-blank byte before anything is written, so that a plain text reply
    // doesn't end up in the folder as an .xml.
    if (!xml.trimmed().startsWith('<'))
        throw Error(QStringLiteral("O arquivo baixado do Manager e-Doc para a NFS-e %1 não é um XML.").arg(numero));
    const QString arquivo = QDir(pasta).filePath(numero + QStringLiteral(".xml"));
    gravaArquivoNFSe(arquivo, xml);
    return arquivo;
}

void imprimirNFSeServico(const ConexaoServicoEdoc& servico, const EmpresaNFSe& empresa, const QString& numero, const QString& serie,
                         const QString& chave, const QString& impressora)
{
    // Has the service print one copy on the named printer; no file is fetched, in contrast to
    // baixarPdfNFSe, which calls the same path with url=1.
    servico.get(QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=") + codificaValorServico(cidadeArquivosNFSe(empresa.cidade))
                + QStringLiteral("&NumRPS=") + codificaValorServico(numero) + QStringLiteral("&SerieRPS=") + codificaValorServico(serie)
                + QStringLiteral("&ChaveNota=") + codificaValorServico(chave) + QStringLiteral("&Impressora=") + codificaValorServico(impressora)
                + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0"));
}

QString baixarPdfNFSe(const ConexaoServicoEdoc& servico, const EmpresaNFSe& empresa, const QString& numero, const QString& serie,
                      const QString& chave, const QString& pasta)
{
    const QString resposta = servico.get(QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=")
                                         + codificaValorServico(cidadeArquivosNFSe(empresa.cidade)) + QStringLiteral("&NumRPS=")
                                         + codificaValorServico(numero) + QStringLiteral("&SerieRPS=") + codificaValorServico(serie)
                                         + QStringLiteral("&ChaveNota=") + codificaValorServico(chave) + QStringLiteral("&url=1"));
    validaException(resposta, servico.delimitador);
    const QByteArray pdf = servico.baixaArquivo(resposta.trimmed());
    // Here the marker must be at the very first byte, with no blanks skipped as in the XML check;
    // a mismatch raises before the file is written.
    if (!pdf.startsWith("%PDF"))
        throw Error(QStringLiteral("O arquivo baixado do Manager e-Doc para a NFS-e %1 não é um PDF.").arg(numero));
    const QString arquivo = QDir(pasta).filePath(numero + QStringLiteral(".pdf"));
    gravaArquivoNFSe(arquivo, pdf);
    return arquivo;
}

QString ServicoNFSe::exportarXmlNFSe(const QDate& dataEmissao, const QString& numero, const QString& pasta)
{
    // The edoc:: prefix is needed: inside the class the member of the same name hides the free
    // function.
    return edoc::exportarXmlNFSe(*c_.servico, c_.empresa, dataEmissao, numero, pasta);
}

void ServicoNFSe::imprimirNFSe(const QString& numero, const QString& serie, const QString& chave, const QString& impressora)
{
    imprimirNFSeServico(*c_.servico, c_.empresa, numero, serie, chave, impressora);
}

QString ServicoNFSe::baixarPdfNFSe(const QString& numero, const QString& serie, const QString& chave, const QString& pasta)
{
    return edoc::baixarPdfNFSe(*c_.servico, c_.empresa, numero, serie, chave, pasta);
}

std::function<std::unique_ptr<IRotaNFSe>(PassosNFSe)> rotaNFSeServico(const ConexaoServicoEdoc& servico)
{
    // The connection is captured by reference and its address goes into each route made, so it
    // must outlive both the returned function and those routes.
    return [&servico](PassosNFSe passos) -> std::unique_ptr<IRotaNFSe> {
        ServicoNFSe::Contexto c;
        // Contexto extends PassosNFSe: the cast moves the caller's steps into that base part and
        // leaves `servico` to be set on the next line.
        static_cast<PassosNFSe&>(c) = std::move(passos);
        c.servico = &servico;
        return std::make_unique<ServicoNFSe>(std::move(c));
    };
}

} // namespace kavro::edoc
