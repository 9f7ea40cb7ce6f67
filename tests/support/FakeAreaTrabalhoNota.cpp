#include "FakeAreaTrabalhoNota.h"

#include "platform/core/Exceptions.h"

namespace kavro::test {

void FakeEditorNotaImportacao::HabilitaFornecedorOuCliente(int Devolucao)
{
    devolucao = Devolucao;
    chamadas << QStringLiteral("HabilitaFornecedorOuCliente(%1)").arg(Devolucao);
}

void FakeEditorNotaImportacao::b_conferir_notaClick(QObject*)
{
    chamadas << QStringLiteral("b_conferir_notaClick");
    if (aoConferir)
        aoConferir();
}

void FakeEditorNotaImportacao::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    chamadas << QStringLiteral("AlteraRegistro");
}

FakeAreaTrabalhoNota::FakeAreaTrabalhoNota() : anterior_(inbound::areaTrabalhoNota()) { inbound::areaTrabalhoNota() = this; }

FakeAreaTrabalhoNota::~FakeAreaTrabalhoNota() { inbound::areaTrabalhoNota() = anterior_; }

QString FakeAreaTrabalhoNota::obtemDoServidor(const QString& url)
{
    urlsPedidas << url;
    if (!respostaServidor)
        throw Error(QStringLiteral("Sem resposta do serviço em ") + url);
    return respostaServidor(url);
}

void FakeAreaTrabalhoNota::FormShow(QObject*) { chamadas << QStringLiteral("FormShow"); }

void FakeAreaTrabalhoNota::B_AlteraClick(QObject*)
{
    chamadas << QStringLiteral("B_AlteraClick");
    editor.AlteraRegistro(Q_Nota_Entrada);
}

} // namespace kavro::test
