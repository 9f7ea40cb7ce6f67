#pragma once
// The inbound-invoice workspace as the supplier XML import reaches it: what the import reads of, and
// does to, the browse form (IAreaTrabalhoNota) and its invoice editor (IEditorNotaImportacao). Both
// forms implement it; the browse form registers itself as the workspace in force while it lives. Tests
// install a fake. The header stands alone.
#include "platform/db/Query.h"

#include <QDialog>
#include <QString>
#include <functional>

class QObject;

namespace kavro::inbound {

class IEditorFechamentoNota;

// The invoice editor TF_Nota_Entrada_Detalhe_Novo.
class IEditorNotaImportacao {
public:
    virtual ~IEditorNotaImportacao() = default;
    // The editor's item query (parameter sequencial_nota_entrada; its after-post applies and commits).
    virtual db::Query& itensNotaEntrada() = 0;                            // Q_Item_Entrada
    // The main dataset the item routines read as the invoice header.
    virtual db::Query* tabelaPrincipal() = 0;                             // MainTable
    virtual void defineTabelaPrincipal(db::Query* tabela) = 0;            // MainTable :=
    virtual void defineSolicitaBoletimOcorrencia(int valor) = 0;          // solicita_boletim_ocorrencia
    // The key of the invoice an import has just created.
    virtual void defineSequenceNotaEntradaImportacao(double chave) = 0;   // SequenceNotaEntradaImportacao
    virtual void HabilitaFornecedorOuCliente(int Devolucao) = 0;
    // What the close (inbound/fechamento's FechamentoNota, run on MainTable) asks of the editor:
    // its evaluation of the divergences, its save, the tax lines and its screen.
    virtual IEditorFechamentoNota& fechamentoNota() = 0;
    // The editor's screen as the situation of MainTable's invoice, whichever invoice it showed last:
    // the close reads its command from it ("&Fechar Nota" on an open invoice).
    virtual void mostraSituacaoNotaImportada() {}
    // Shows the editor modally on MTable's current row.
    virtual void AlteraRegistro(db::Query& MTable) = 0;
    // Saves the current row of the item query after its unit cost (`custo`, else the item editor's):
    // the editor runs the item's save on it. By default the row is edited, costed and posted.
    virtual void gravaCustoItem(db::Query& itens, const std::function<void()>& custo)
    {
        itens.edit();
        if (custo)
            custo();
        itens.post();
    }
    // Every row of the item query saved so, `tabela` the invoice header each reads (MainTable): the
    // editor writes the rows, then what follows on the invoice once. By default row by row.
    virtual void gravaCustoItens(db::Query& itens, db::Query* tabela, const std::function<void()>& custo)
    {
        for (itens.first(); !itens.eof(); itens.next()) {
            defineTabelaPrincipal(tabela);
            gravaCustoItem(itens, custo);
        }
    }
};

// The browse form TF_Nota_Entrada_Novo.
class IAreaTrabalhoNota {
public:
    virtual ~IAreaTrabalhoNota() = default;
    // The invoice list with its parameters (eliminar_filtro_data, the situations, codigo_empresa,
    // sequencial_nota_entrada).
    virtual db::Query& notasEntrada() = 0;                                // Q_Nota_Entrada
    // The invoice list reopened on the one invoice `chave` of the company, whatever its situation,
    // its date and the condition of the last search.
    virtual void abreListaNaNota(double codigoEmpresa, double chave) = 0;
    virtual db::Query& empresas() = 0;                                    // Q_Empresa
    virtual db::Query& parametrosEDoc() = 0;                              // Q_ParametrosEDoc
    // The company's service address; empty until the service connection ran.
    virtual QString enderecoServidor() const = 0;                         // ServerURL
    // A GET of the configured XML-service client: the reply body; raises on a failed call.
    virtual QString obtemDoServidor(const QString& url) = 0;              // IdHTTP1.Get
    virtual bool chamadaComoAreaTrabalho() const = 0;                     // telaChamadaNotaEntrada
    virtual void defineNumeroTitulo(const QString& numero) = 0;           // v_numero_titulo
    virtual QString numeroTitulo() const = 0;
    virtual void FormShow(QObject* Sender) = 0;
    virtual void B_AlteraClick(QObject* Sender) = 0;
    // The hidden XML source dialog the browse form created (null when none).
    virtual QDialog* dadosXml() = 0;                                      // F_Dados_XML_Novo
    virtual IEditorNotaImportacao& editorNota() = 0;                      // F_Nota_Entrada_Detalhe_Novo
};

// The workspace in force: the live browse form, or the one a test installed; null when none.
inline IAreaTrabalhoNota*& areaTrabalhoNota()
{
    static IAreaTrabalhoNota* area = nullptr;
    return area;
}

} // namespace kavro::inbound
