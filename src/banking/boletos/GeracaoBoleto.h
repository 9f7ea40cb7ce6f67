#pragma once
// The rules of the slip generation run that need no form: the origin and operation letters a
// manager's call asks for, and the texts the run reports.
#include "banking/boletos/IImpressaoBoleto.h"

#include <QString>

namespace kavro::banking::boletos {

struct OrigemOperacaoBoleto {
    QString Origem;     // "A" the titles of the notes (key 9), "M" the titles themselves (key 10)
    QString Operacao;   // "I" collects a stored slip, "N" sends its e-mail again
};

// opVisualizar driven by a manager with its NFS-e tab visible: "M" and "I"; opVisualizar otherwise:
// "A" and "I"; opEnviar and opReenviar: "A" and "N".
OrigemOperacaoBoleto origemOperacaoBoleto(TOperacaoBoleto Operacao, const GerenciadorBoleto& gerenciador = {});

// The report of a title whose account prints through the outside slip component, not available here.
QString mensagemCobreBemXIndisponivel(const QString& numeroTitulo, const QString& conta);

// The homologation reaction's text.
QString mensagemChaveHomologacaoInvalida();

} // namespace kavro::banking::boletos
