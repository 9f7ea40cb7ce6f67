/*
 * Puts e-mail notifications into the queue tables and holds the checks and texts around them. A
 * notification object goes through linhaDaNotificacao, which picks its attachments and fills the
 * tags in its texts, and gravaLinhaNotificacao then inserts the row and its files in one
 * transaction. The row is stored with ENVIADO 0; nothing here sends mail. notificar does not
 * validate its list, so a caller who wants the addresses checked has to run validarListaDeEmail
 * first. Saving the recipients' addresses is a separate step that swallows its own database
 * errors.
 */
#include "integrations/FilaNotificacao.h"

#include "core/U_KAVRO_Sessao.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/PageCache.h"
#include "platform/db/Transaction.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kavro::integrations {

namespace {

const QString kBaseFila = QStringLiteral("Data_Base");
const QString kTagListaAnexo = QStringLiteral("<LISTA_ANEXO>");

// Numbers often arrive as doubles. A whole one is printed through an integer, so a key of
// 1000000.0 becomes "1000000" with no exponent or decimals; a fraction keeps QVariant's own text,
// and null gives an empty text.
QString textoFila(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qlonglong(d)))
            return QString::number(qlonglong(d));
    }
    return v.toString();
}

double numeroFila(const QVariant& v) { return (!v.isValid() || v.isNull()) ? 0 : v.toDouble(); }

QByteArray conteudoAnexoFila(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw FalhaAnexoNotificacao(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll returns whatever it got before an error and raises nothing. Without this second
    // test, a file cut short while being read would be stored as a complete attachment.
    if (f.error() != QFileDevice::NoError)
        throw FalhaAnexoNotificacao(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    return bytes;
}

// Runs inside the caller's open transaction and commits nothing itself. Any database Error leaves
// as FalhaAnexoNotificacao, so that notificar can tell a failed attachment from a failed row.
void gravaAnexoFila(const db::Database& base, double idNotificacao, const LinhaNotificacao::Anexo& anexo)
{
    try {
        const QByteArray bytes = conteudoAnexoFila(anexo.caminhoArquivo);
        db::Query q(base);
        q.sql() << "INSERT INTO KAVRO.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"
                << "VALUES (:ID_NOTIFICACAO_ANEXO, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)";
        q.paramByName("ID_NOTIFICACAO_ANEXO").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO.SQ_NOTIFICACAO_ANEXO")));
        q.paramByName("ID_NOTIFICACAO").setAsFloat(idNotificacao);
        q.paramByName("ANEXO").setAsBlob(bytes);
        q.paramByName("NOME_ARQUIVO").setAsString(anexo.nomeArquivo);
        // Has to be a named object: it must live until execSql has run, and a temporary would be
        // gone at the end of this line.
        const db::LargeValueWrite grande(base, bytes.size());
        q.execSql();
    } catch (const FalhaAnexoNotificacao&) {
        // Already the right type with a message naming the file, so it passes on unchanged.
        throw;
    } catch (const Error& e) {
        throw FalhaAnexoNotificacao(e.message());
    }
}

} // namespace

// Takes an id drawn by the caller. An exception from the row or from any attachment leaves the
// function before the commit, so a notification is not committed with part of its files.
void gravaLinhaNotificacao(double idNotificacao, const LinhaNotificacao& linha)
{
    const db::Database base = db::Database::named(kBaseFila);
    db::Transaction unidade(base);
    db::Query q(base);
    // The two VALUES lines differ only in DATA_CRIACAO: at 14:35 one stores midnight of that day
    // and the other the full time.
    q.sql() << "INSERT INTO KAVRO.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,"
            << "       REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"
            << (linha.dataSemHora ? "VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER), 'E',"
                                  : "VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, TRIM(USER), 'E',")
            << "       :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA)";
    q.paramByName("ID_NOTIFICACAO").setAsFloat(idNotificacao);
    q.paramByName("ID_PROCESSO_NOTIFICACAO").setAsFloat(linha.idProcesso);
    q.paramByName("REMETENTE").setAsString(linha.remetente);
    q.paramByName("DESTINATARIO").setAsString(linha.destinatario);
    q.paramByName("ASSUNTO").setAsString(linha.assunto);
    q.paramByName("MENSAGEM").setAsString(linha.mensagem);
    q.paramByName("TABELA").setAsString(linha.tabela);
    q.paramByName("CHAVE").setAsString(linha.chave);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(linha.codigoEmpresa);
    q.execSql();
    // The attachments carry the notification's id, so the notification row has to be inserted
    // before them.
    for (const LinhaNotificacao::Anexo& anexo : linha.anexos)
        gravaAnexoFila(base, idNotificacao, anexo);
    unidade.commit();
}

// For callers that have no id yet; the number is drawn before the transaction opens and returned
// once the row is committed.
double gravaLinhaNotificacao(const LinhaNotificacao& linha)
{
    const double id = core::proximoValorSequencia(QStringLiteral("KAVRO.SQ_NOTIFICACAO"));
    gravaLinhaNotificacao(id, linha);
    return id;
}

// Builds the queue row without touching the database or the notification passed in. dataSemHora
// keeps its default, because the object has no counterpart for it.
LinhaNotificacao linhaDaNotificacao(const TNotificacoes& n)
{
    LinhaNotificacao linha;
    linha.idProcesso = numeroFila(n.idProcesso);
    linha.remetente = n.remetente;
    linha.destinatario = n.destinatario;
    linha.tabela = n.tabela;
    linha.chave = textoFila(n.chave);
    linha.codigoEmpresa = numeroFila(n.codigoEmpresa);

    // A notification without an entity passes an empty QVariant, and pertenceA then decides which
    // attachments belong to it.
    const QVariant entidade = n.Entidade ? n.Entidade->idEntidade : QVariant();
    QStringList nomes;
    // Names and files are collected in the same pass, so the list shown in the message matches
    // what is attached, in the same order.
    for (const TAnexo& a : n.ListaAnexos)
        if (a.pertenceA(entidade)) {
            nomes << a.nomeArquivo;
            linha.anexos.push_back({a.nomeArquivo, a.caminhoArquivo});
        }

    // The caller's entity is left as it is: the list text goes into a copy of its tags.
    std::vector<TTag> tags = n.Entidade ? n.Entidade->ListaTags : std::vector<TTag>();
    // Only the first list tag receives the names, for example "a.pdf; b.pdf". No tag is added when
    // the entity has none, and the placeholder then stays in the text. With no attachments the
    // value is empty and the placeholder disappears.
    for (TTag& t : tags)
        if (textoFila(t.variavel).compare(kTagListaAnexo, Qt::CaseInsensitive) == 0) {
            t.valor = nomes.join(QStringLiteral("; "));
            break;
        }
    linha.mensagem = SubstituiVariavelMensagem(tags, n.mensagem);
    linha.assunto = SubstituiVariavelMensagem(tags, n.assunto);
    return linha;
}

// Each notification has its own transaction: a failure shows a dialog, turns the result to false
// and lets the remaining ones go on. Those already written stay in the queue.
bool notificar(const TListaNotificacoes& notificacoes)
{
    // An empty list counts as not notified. Null entries are skipped and do not change the result.
    bool todas = !notificacoes.empty();
    for (const auto& n : notificacoes) {
        if (!n)
            continue;
        // Drawn outside the try block, so a failing sequence ends the whole call with an exception
        // instead of a dialog for this entry.
        const double id = core::proximoValorSequencia(QStringLiteral("KAVRO.SQ_NOTIFICACAO"));
        try {
            gravaLinhaNotificacao(id, linhaDaNotificacao(*n));
        } catch (const FalhaAnexoNotificacao& e) {
            // Reached before the general handler so that the dialog names the attachment. The
            // notification row is not queued either, since the commit comes after the attachments.
            ui::dialogs().error(QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ") + e.message());
            todas = false;
        } catch (const Error& e) {
            ui::dialogs().error(QStringLiteral("Erro ao gerar Notificação. Erro: ") + e.message());
            todas = false;
        }
    }
    return todas;
}

// Tags are applied one after another to the same text, ignoring letter case. A value that contains
// a later tag's name is therefore replaced in turn, which makes the order of ListaTags matter. A
// value of 15.0 appears as "15".
QString SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags, const QString& mensagemOriginal)
{
    QString texto = mensagemOriginal;
    for (const TTag& t : ListaTags) {
        const QString variavel = textoFila(t.variavel);
        // Replacing an empty text would insert the value before each character and at the end of
        // the message.
        if (!variavel.isEmpty())
            texto.replace(variavel, textoFila(t.valor), Qt::CaseInsensitive);
    }
    return texto;
}

// Checks the form of one address only. The separator ";" is among the forbidden characters, so a
// list must be split before it gets here.
bool validarEmail(const QString& email)
{
    static const QString proibidos =
        QStringLiteral("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    // The length limit comes first and refuses seven characters even when the form is right. It
    // also covers the empty text, so front and back below have a character to read.
    if (email.size() < 8 || email.count(u'@') != 1 || !email.contains(u'.'))
        return false;
    const auto borda = [](QChar c) { return c == u'.' || c == u'@'; };
    if (borda(email.front()) || borda(email.back()))
        return false;
    const qsizetype arroba = email.indexOf(u'@');
    // Both neighbours exist, because the test above has ruled out an @ at either end.
    if (email.at(arroba - 1) == u'.' || email.at(arroba + 1) == u'.')
        return false;
    for (const QChar c : email)
        if (proibidos.contains(c))
            return false;
    return true;
}

// Stops at the first problem, so the user sees one warning per call. The checks run in the order
// message, sender, subject, recipient, and blanks alone count as missing.
bool validarListaDeEmail(const TListaNotificacoes& notificacoes)
{
    for (const auto& n : notificacoes) {
        if (!n)
            continue;
        const QString sufixo = textoFila(n->chave) + QStringLiteral(" - ") + n->nome + QStringLiteral("!");
        // Returns false so that each check can warn and leave in a single return statement.
        const auto falha = [&](const char* texto) {
            ui::dialogs().warning(QString::fromUtf8(texto) + sufixo);
            return false;
        };
        if (n->mensagem.trimmed().isEmpty())
            return falha("É Necessário Informar uma Mensagem para a Entidade: ");
        if (n->remetente.trimmed().isEmpty())
            return falha("É Necessário Informar o Remetente para a Entidade: ");
        if (n->assunto.trimmed().isEmpty())
            return falha("É Necessário Informar o Assunto para a Entidade: ");
        const QString destinatario = n->destinatario.trimmed();
        if (destinatario.isEmpty())
            return falha("É Necessário informar o Email para a Entidade: ");
        // Only the whole list was trimmed, not its pieces. A ";" at the end gives an empty last
        // piece, which validarEmail refuses.
        for (const QString& endereco : destinatario.split(u';'))
            if (!validarEmail(endereco))
                return falha("Email Inválido para a Entidade: ");
    }
    return true;
}

// -1 stands for a missing path or a directory, which keeps it apart from the 0 of an empty file.
qint64 TamanhoArquivoBytes(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    return info.exists() && info.isFile() ? info.size() : -1;
}

// The limits are exclusive: exactly 1024 is still shown in bytes, and 1536 is shown as one and a
// half Kb. Testing the largest unit first lets each size stop at the biggest one it exceeds.
QString formatarTamanhoArquivo(qint64 bytes)
{
    constexpr qint64 kGb = 1073741824, kMb = 1048576, kKb = 1024;
    if (bytes > kGb)
        return format::formatFloat(QStringLiteral("#.## Gb"), double(bytes) / double(kGb));
    if (bytes > kMb)
        return format::formatFloat(QStringLiteral("#.## Mb"), double(bytes) / double(kMb));
    if (bytes > kKb)
        return format::formatFloat(QStringLiteral("#.## Kb"), double(bytes) / double(kKb));
    return format::formatFloat(QStringLiteral("#.## bytes"), double(bytes));
}

QString getTamanhoArquivoFormatado(const QString& caminho) { return formatarTamanhoArquivo(TamanhoArquivoBytes(caminho)); }

// The returned codes are the ones legendaTipoEmail captions: process 1 is Financeiro, 2 is
// Compras, and any other falls under Pessoal.
QString tipoEmailProcesso(double idProcesso)
{
    if (idProcesso == 1)
        return QStringLiteral("FI");
    if (idProcesso == 2)
        return QStringLiteral("CP");
    return QStringLiteral("PE");
}

QString tipoExcluidoPesquisaEmail(double idProcesso)
{
    return idProcesso == 1 || idProcesso == 2 ? tipoEmailProcesso(idProcesso) : QStringLiteral("TODOS");
}

QString legendaTipoEmail(const QString& tipo)
{
    static const std::pair<const char*, const char*> legendas[] = {{"FI", "Financeiro"}, {"FA", "Faturamento"},
                                                                   {"CO", "Comercial"},  {"EX", "Exportação"},
                                                                   {"PE", "Pessoal"},    {"CP", "Compras"}};
    // An empty type is read as "PE". The comparison below is case-sensitive, so "fi" finds no
    // entry and gets the last caption.
    const QString t = tipo.isEmpty() ? QStringLiteral("PE") : tipo;
    for (const auto& [codigo, legenda] : legendas)
        if (t == QLatin1String(codigo))
            return QString::fromUtf8(legenda);
    return QStringLiteral("Transferencia de Arquivos");
}

// Adds to the entity's addresses those it does not have yet for the process's type. The
// notification's chave is used as the entity id, so it must hold that number.
void salvarEmailsDestinatarios(const TListaNotificacoes& notificacoes, double idProcesso)
{
    const db::Database base = db::Database::named(kBaseFila);
    const QString tipo = tipoEmailProcesso(idProcesso);
    for (const auto& n : notificacoes) {
        if (!n)
            continue;
        QString texto = n->destinatario.trimmed() + QStringLiteral(";");
        // Line breaks are removed, not turned into separators: addresses on separate lines still
        // need a ";" between them. The ";" added at the end only makes an empty piece, which the
        // loop skips.
        texto.remove(QStringLiteral("\r\n"));
        for (const QString& peca : texto.split(u';')) {
            // Lower case matches the LOWER(EMAIL) of the query, so an address that differs only in
            // case is not stored twice.
            const QString endereco = peca.trimmed().toLower();
            if (endereco.isEmpty())
                continue;
            // The try block covers one address, so a failure leaves the following ones to be
            // saved.
            try {
                db::Query q(base);
                q.sql() << "SELECT COUNT(*) QTDE FROM KAVRO_VEN.ENTIDADE_EMAIL"
                        << " WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO_MAIL = :TIPO_MAIL AND LOWER(EMAIL) = :EMAIL";
                q.paramByName("ID_ENTIDADE").setAsFloat(numeroFila(n->chave));
                q.paramByName("TIPO_MAIL").setAsString(tipo);
                q.paramByName("EMAIL").setAsString(endereco);
                q.open();
                if (q.fieldByName("QTDE").asInteger() > 0)
                    continue;
                // Each new address has a transaction of its own, and a repeat later in the same
                // list is then found by the count.
                db::inTransaction(base, [&] {
                    db::Query i(base);
                    i.sql() << "INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"
                            << "VALUES (:ID_ENTIDADE_EMAIL, :ID_ENTIDADE, :TIPO_MAIL, :EMAIL)";
                    i.paramByName("ID_ENTIDADE_EMAIL").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_VEN.SQ_ENTIDADE_EMAIL")));
                    i.paramByName("ID_ENTIDADE").setAsFloat(numeroFila(n->chave));
                    i.paramByName("TIPO_MAIL").setAsString(tipo);
                    i.paramByName("EMAIL").setAsString(endereco);
                    i.execSql();
                });
            } catch (const Error&) {
                // a new address that cannot be saved does not stop the notifications
            }
        }
    }
}

bool ComposicaoNotificacao::notificar(const TListaNotificacoes& notificacoes)
{
    // The namespace is required: the bare name would find this method itself and recurse without
    // end.
    return integrations::notificar(notificacoes);
}

QString ComposicaoNotificacao::getTamanhoArquivoFormatado(const QString& caminho)
{
    return integrations::getTamanhoArquivoFormatado(caminho);
}

double ComposicaoNotificacao::gravaNotificacao(const LinhaNotificacao& linha) { return gravaLinhaNotificacao(linha); }

// Registers a factory that builds a new object each time it is called and hands over its
// ownership; nothing is created at installation.
void instalaComposicaoNotificacao()
{
    instalaNotificacao([]() -> std::unique_ptr<INotificacao> { return std::make_unique<ComposicaoNotificacao>(); });
}

} // namespace kavro::integrations
