#pragma once
// The e-mail of the plant's documents: after authorisation and on demand the fiscal components mail
// the XML and the DANFE or DACTE (PDF) to the billing addresses ('FA') of the recipient, with the
// company's SMTP account; documents that travel through the fiscal-document service carry their
// e-mail lines in their TX2 text instead. The attachments are written to the library's private
// temporary folder as key + ".xml" and ".pdf" and removed once the document's e-mails are done.
// The SMTP password goes only to the component.
#include "edoc/motor/IImplementsEdoc.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class TspdComponente;
class TspdCTe;
class TspdNFe;

// The billing addresses of an NF-e's recipient and of its carrier, each list joined by ",", and the
// NF-e's number.
struct DestinatariosEmailNFe {
    QString destinatarios;
    QString transportadoras;
    QString numero_documento;
};
DestinatariosEmailNFe destinatariosEmailNFe(int id_nota);

// The e-mail lines of a TX2 document: "EmailDestinatario=" (and "EmailCCo=" for the carrier when both
// lists have addresses), the subject and the text; NF-e also "AnexaPDF=1"; NFS-e with ";" between
// addresses. No address at all: no line.
QStringList linhasEmailTX2NFe(const DestinatariosEmailNFe& d);
QStringList linhasEmailTX2NFSe(const DestinatariosEmailNFe& d);
// Appends them to the document's TX2 lines (its id_nota).
void incluirEmailNFe(TNFe& nfe);
void incluirEmailNFSe(TNFe& nfe);

// Q_email: the distinct billing ("FA") addresses of the entity, each with the company's SMTP account.
void abreEnderecosEmail(db::Query& q, double id_entidade, int codigo_empresa);

// The DANFE model when the company names none: the NF-e component's template folder + "Danfe/retrato.rtm".
QString caminhoRtmPadrao(const TspdNFe& spdNFe);

// The party of a CT-e selection's row that receives its e-mail, by tomador_papel (0 sender, 1 dispatcher,
// 2 receiver, 3 recipient, 4 taker); none for another value.
struct ParteEmailCTe {
    double id_entidade = 0;
    QString nome;
};
ParteEmailCTe parteEmailCTe(db::Query& selecao);

// The e-mail of one manager form: its components, its DANFE model, its log and its buttons.
class EmailDocumentosEdoc {
public:
    using Log = ui::Progress;

    EmailDocumentosEdoc(TspdNFe* spdNFe, TspdCTe* spdCTe, QString& caminhoRTM, Log log, std::function<void()> habilitaBotoes);

    // One NF-e: a failure writing the XML or exporting the DANFE propagates; a failure reading the
    // addresses or sending ends only this NF-e, with a red line (also with log off).
    void enviarEmailNFe(const QString& chave_acesso, double id_nota, double id_entidade, const QString& numero_documento,
                        const QString& nome_destinatario, int codigo_empresa, const QStringList& xml, bool log);
    // One CT-e: every failure ends only this CT-e, with a red line.
    void enviarEmailCTe(const QString& chave_acesso, double id_cte, double id_entidade, const QString& numero_documento,
                        const QString& nome, int codigo_empresa, const QStringList& xml, bool log);

    // Every document of a selection from its first row; after authorisation only those in A, silently.
    void gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao);
    // The CT-e: the party by tomador_papel (0 sender, 1 dispatcher, 2 receiver, 3 recipient, 4 taker).
    void gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao);

private:
    struct MensagemEmailEdoc {
        QString assunto, corpo, semEndereco, sucesso;
    };
    // One e-mail per billing address of the entity, each sent by `envia` with the settings filled.
    void enviaAosEnderecos(const MensagemEmailEdoc& m, double id_entidade, int codigo_empresa, TspdComponente& componente,
                           const std::function<void()>& envia, bool log);
    // The buttons enabled again and the document's red line.
    void falhaEmail(const std::exception& e, const QString& documento, bool log);
    void linha(bool log, const QString& texto, const QColor& cor = Qt::black) const;
    TspdNFe* spdNFe_;
    TspdCTe* spdCTe_;
    QString& caminhoRTM_;
    Log log_;
    std::function<void()> habilitaBotoes_;
};

} // namespace kavro::edoc
