#pragma once
// The e-mail queue of the library: the one writer of the rows of KAVRO.NOTIFICACAO and
// KAVRO.NOTIFICACAO_ANEXO, the headless composition of notifications (tags, attachment list,
// checks of the addresses), the size texts of files, the e-mail types of the notification
// processes and the saving of new recipient addresses. No window: messages go through the dialog
// service. The form TF_Notify and the installed composer (INotificacao) both stand on it.
#include "integrations/INotificacao.h"

#include <QString>
#include <QtGlobal>

namespace kavro::integrations {

// The row writer. Takes the id from KAVRO.SQ_NOTIFICACAO (its failure raises "Sequence … não
// existe!" as the core says it), then writes the row and its attachments as one unit of work on the
// shared connection; a failure undoes the whole notification and raises (FalhaAnexoNotificacao for
// a file that cannot be read or an attachment row). Answers the id.
double gravaLinhaNotificacao(const LinhaNotificacao& linha);
// The same with an id already taken.
void gravaLinhaNotificacao(double idNotificacao, const LinhaNotificacao& linha);

// The row of a notification: the attachment list "a; b" as the value of the tag "<LISTA_ANEXO>"
// (when the entity has that tag), subject and message with the entity's tags substituted, the files
// that go with the notification's entity.
LinhaNotificacao linhaDaNotificacao(const TNotificacoes& notificacao);

// Queues every notification of the list (see INotificacao::notificar). A sequence that cannot be
// read raises out of it.
bool notificar(const TListaNotificacoes& notificacoes);

// Each tag's variavel replaced, without regard to letter case, by its valor, in list order.
QString SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags, const QString& mensagemOriginal);

// The address rules of the composer.
bool validarEmail(const QString& email);
// The first failing check of the list shows its warning and answers false.
bool validarListaDeEmail(const TListaNotificacoes& notificacoes);

// -1 when no file matches the path.
qint64 TamanhoArquivoBytes(const QString& arquivo);
// "#.## Gb", "#.## Mb", "#.## Kb" above each power of 1,024, else "#.## bytes".
QString formatarTamanhoArquivo(qint64 bytes);
QString getTamanhoArquivoFormatado(const QString& caminho);

// The e-mail type of a process's automatic addresses and of the new addresses it saves ("FI" for
// process 1, "CP" for 2, "PE" otherwise), and the type left out of its extra-address search
// ("TODOS" for another process, which matches none).
QString tipoEmailProcesso(double idProcesso);
QString tipoExcluidoPesquisaEmail(double idProcesso);
// The caption of an e-mail type in the address search.
QString legendaTipoEmail(const QString& tipo);

// Saves, for each notification's entity (its chave), every address of its recipient text that the
// entity does not have yet under the process's type (compared without regard to case), in lower
// case. A failing insert is ignored.
void salvarEmailsDestinatarios(const TListaNotificacoes& notificacoes, double idProcesso);

// The composer as the plug-in installs it behind INotificacao.
class ComposicaoNotificacao : public INotificacao {
public:
    bool notificar(const TListaNotificacoes& notificacoes) override;
    QString getTamanhoArquivoFormatado(const QString& caminho) override;
    double gravaNotificacao(const LinhaNotificacao& linha) override;
};

void instalaComposicaoNotificacao();

} // namespace kavro::integrations
