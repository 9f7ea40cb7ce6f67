#pragma once
// The e-mail notification composer as its callers reach it. The library never sends e-mail: it
// queues rows of KAVRO.NOTIFICACAO (one a message, ENVIADO 0) with one row of
// KAVRO.NOTIFICACAO_ANEXO a file, and the database side sends them. A notification with its
// attachments is one unit of work: it is seen whole or not at all.
//
// The plain classes are values: a notification owns copies of its attachments; its entity (with the
// tags substituted into subject and message) is shared, so the interactive composer hands the
// caller's entities to its notifications and every object is released once, by its last owner.
//
// The composer comes with the outside-service integrations; until the plug-in installs it the
// default queues nothing: notificar answers false, the size text is empty and the row writer raises
// that nothing was queued. Tests install a fake. The header stands alone.
#include "platform/core/Exceptions.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kavro::integrations {

// A tag of the texts ("<EMPRESA_CNPJ>") and the text that replaces it.
struct TTag {
    QVariant variavel;
    QVariant valor;
};

class TEntidade {
public:
    QVariant idEntidade;
    // In the order added; a tag name may come twice, both are substituted in list order.
    std::vector<TTag> ListaTags;

    // Both answer false (no caller reads the result).
    bool adicionarTag(const TTag& tag)
    {
        ListaTags.push_back(tag);
        return false;
    }
    bool adicionarTag(const QVariant& variavel, const QVariant& valor) { return adicionarTag(TTag{variavel, valor}); }
};

struct TAnexo {
    QString nomeArquivo;      // without folder
    QString caminhoArquivo;   // full path
    QString tamanhoArquivo;   // getTamanhoArquivoFormatado
    QVariant idEntidade;      // unassigned or 0: goes with every notification of a batch

    // Whether the file goes with the notification of entity `entidade`.
    bool pertenceA(const QVariant& entidade) const
    {
        if (!idEntidade.isValid() || idEntidade.isNull() || idEntidade.toDouble() == 0)
            return true;
        return entidade.isValid() && !entidade.isNull() && idEntidade.toDouble() == entidade.toDouble();
    }
};

// One e-mail request.
class TNotificacoes {
public:
    QVariant chave;
    QString tabela;
    QString remetente;
    QString destinatario;     // one address or several separated by ";"
    QString assunto;
    QString mensagem;
    QString nome;             // the recipient's name, for messages
    QVariant codigoEmpresa;
    QVariant idProcesso;
    std::vector<TAnexo> ListaAnexos;
    std::shared_ptr<TEntidade> Entidade = std::make_shared<TEntidade>();
};

// A list of notifications as notificar takes it; the caller owns it.
using TListaNotificacoes = std::vector<std::unique_ptr<TNotificacoes>>;

// One row of the queue as a writer of the system composes it (the composer's rows and those of other
// writers: the traceability failure, the managers' carrier and expedition e-mails).
struct LinhaNotificacao {
    double idProcesso = 0;
    QString remetente;
    QString destinatario;
    QString assunto;
    QString mensagem;
    QString tabela;           // qualified table of the record the e-mail concerns
    QString chave;            // that record's key
    double codigoEmpresa = 0;
    bool dataSemHora = false; // DATA_CRIACAO the server's date without time
    struct Anexo {
        QString nomeArquivo;
        QString caminhoArquivo;
    };
    std::vector<Anexo> anexos;
};

// A failure while writing an attachment; the notification's unit of work was undone.
class FalhaAnexoNotificacao : public Error {
public:
    using Error::Error;
};

class INotificacao {
public:
    virtual ~INotificacao() = default;
    // Queues every notification of the list, each with its attachments as one unit of work; a
    // failure shows its message, writes nothing of that notification and the next follows. True
    // only when every notification was queued; an empty list answers false.
    virtual bool notificar(const TListaNotificacoes& notificacoes) = 0;
    // The file's size as "#.## Gb/Mb/Kb/bytes".
    virtual QString getTamanhoArquivoFormatado(const QString& caminho) = 0;
    // Queues one row with its attachments as one unit of work (a savepoint inside the caller's
    // transaction) and answers its ID_NOTIFICACAO; any failure raises and nothing is queued
    // (FalhaAnexoNotificacao for a file).
    virtual double gravaNotificacao(const LinhaNotificacao& linha) = 0;
};

// What answers while no composer is installed.
class NotificacaoIndisponivel : public INotificacao {
public:
    static QString mensagem()
    {
        return QStringLiteral("O envio de notificações não está disponível nesta instalação: nada foi gravado.");
    }
    bool notificar(const TListaNotificacoes&) override { return false; }
    QString getTamanhoArquivoFormatado(const QString&) override { return {}; }
    double gravaNotificacao(const LinhaNotificacao&) override { throw Error(mensagem()); }
};

using FabricaNotificacao = std::function<std::unique_ptr<INotificacao>()>;

inline FabricaNotificacao& fabricaNotificacao()
{
    static FabricaNotificacao fabrica;
    return fabrica;
}

// Installs the composer (an empty function puts the default back).
inline void instalaNotificacao(FabricaNotificacao fabrica) { fabricaNotificacao() = std::move(fabrica); }

// A headless composer from the one installed, or the default.
inline std::unique_ptr<INotificacao> criaNotificacao()
{
    if (const FabricaNotificacao& f = fabricaNotificacao())
        if (auto composer = f())
            return composer;
    return std::make_unique<NotificacaoIndisponivel>();
}

// Installs a composer while it lives and puts the previous one back (tests).
class NotificacaoInstalada {
public:
    explicit NotificacaoInstalada(FabricaNotificacao fabrica) : anterior_(fabricaNotificacao())
    {
        instalaNotificacao(std::move(fabrica));
    }
    ~NotificacaoInstalada() { instalaNotificacao(std::move(anterior_)); }
    NotificacaoInstalada(const NotificacaoInstalada&) = delete;
    NotificacaoInstalada& operator=(const NotificacaoInstalada&) = delete;

private:
    FabricaNotificacao anterior_;
};

} // namespace kavro::integrations
