#pragma once
// The e-mail of authorised NF-e through the fiscal-document service: the service renders and mails
// the XML and the PDF; the manager names the recipient's billing addresses ('FA'), one encoded-block
// request to ".../nfe/email" per address. No SMTP account is read.
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class ConexaoServicoEdoc;

// Q_email of the service manager: the distinct billing addresses of the entity.
QStringList enderecosEmailServico(double id_entidade);
// The fields of one request: EmailDestinatario, ChaveNota, Assunto, Texto, AnexaPDF (the empty copy
// fields are left out).
QStringList camposEmailNFeServico(const QString& endereco, const QString& chave_acesso, const QString& numero_documento);
// The reply of an e-mail request less its leading "OK,".
QString respostaEmailServico(const QString& resposta);

class EmailNFeServico {
public:
    using Log = ui::Progress;
    EmailNFeServico(const ConexaoServicoEdoc& servico, Log log, std::function<void()> habilitaBotoes);

    // One NF-e to each of its recipient's addresses; any failure ends this NF-e with the buttons on
    // and its red line.
    void enviarEmailNFe(const QString& chave_acesso, double id_nota, double id_entidade, const QString& numero_documento,
                        const QString& nome_destinatario);
    // Every row of the selection, whatever its state.
    void gerenciaReenvioemails(db::Query& selecao);

private:
    void linha(const QString& texto, const QColor& cor = Qt::black) const;
    const ConexaoServicoEdoc& servico_;
    Log log_;
    std::function<void()> habilitaBotoes_;
};

} // namespace kavro::edoc
