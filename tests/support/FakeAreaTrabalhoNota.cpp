/*
 * Stands in for the workspace and editor that the import drives, writing each call into lists a
 * test can read afterwards. Construction puts the fake in the global workspace slot and
 * destruction puts the former one back, so nested fakes must end in reverse order. The closing
 * step's methods write to the editor's list, which keeps both in one sequence.
 */
#include "FakeAreaTrabalhoNota.h"

#include "platform/core/Exceptions.h"

namespace kavro::test {

void FakeEditorNotaImportacao::HabilitaFornecedorOuCliente(int Devolucao)
{
    devolucao = Devolucao;
    chamadas << QStringLiteral("HabilitaFornecedorOuCliente(%1)").arg(Devolucao);
}

double FakeFechamentoNota::SequenceNotaEntradaImportacao() const { return editor_.SequenceNotaEntradaImportacao; }

void FakeFechamentoNota::mostraTributacao() { editor_.chamadas << QStringLiteral("fechamento.tributacao"); }

void FakeFechamentoNota::avaliaDivergencias()
{
    // Recorded before the hook runs, so the call shows in the list even when the hook raises.
    editor_.chamadas << QStringLiteral("fechamento.divergencias");
    if (editor_.aoConferir)
        editor_.aoConferir();
}

void FakeFechamentoNota::Grava() { editor_.chamadas << QStringLiteral("fechamento.grava"); }

void FakeEditorNotaImportacao::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    chamadas << QStringLiteral("AlteraRegistro");
}

// The former workspace is saved here, before the body overwrites the slot.
FakeAreaTrabalhoNota::FakeAreaTrabalhoNota() : anterior_(inbound::areaTrabalhoNota())
{
    // the close leaves the row in edit, as the editor's screen has it: the edits stay in the cache
    Q_Nota_Entrada.setCachedUpdates(true);
    inbound::areaTrabalhoNota() = this;
}

FakeAreaTrabalhoNota::~FakeAreaTrabalhoNota() { inbound::areaTrabalhoNota() = anterior_; }

QString FakeAreaTrabalhoNota::obtemDoServidor(const QString& url)
{
    // The URL is kept before the check, so a request that ends in the error is still listed.
    urlsPedidas << url;
    if (!respostaServidor)
        throw Error(QStringLiteral("Sem resposta do serviço em ") + url);
    return respostaServidor(url);
}

void FakeAreaTrabalhoNota::abreListaNaNota(double codigoEmpresa, double chave)
{
    db::Query& lista = Q_Nota_Entrada;
    // Closed first, so that the open below runs with the new parameters.
    lista.close();
    lista.paramByName(QStringLiteral("eliminar_filtro_data")).setAsInteger(1);
    for (const char* situacao : {"aberta", "divergente", "fechada", "advertencia", "cancelada", "denegada"})
        lista.paramByName(QLatin1String(situacao)).setAsString(QStringLiteral("S"));
    lista.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    lista.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(chave);
    lista.open();
}

void FakeAreaTrabalhoNota::FormShow(QObject*) { chamadas << QStringLiteral("FormShow"); }

void FakeAreaTrabalhoNota::B_AlteraClick(QObject*)
{
    chamadas << QStringLiteral("B_AlteraClick");
    // The editor keeps a pointer to this dataset as its main table; both live in this object.
    editor.AlteraRegistro(Q_Nota_Entrada);
}

} // namespace kavro::test
