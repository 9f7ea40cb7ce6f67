#pragma once
// The slip form of invoiced documents (TF_eDocImpressaoBoleto) as the fiscal-document managers drive
// it: created unseen into F_eDocImpressaoBoleto through criaImpressaoBoleto(), given a few public
// fields, asked for slips or the duplicata report, and freed. Which titles and notes a run concerns
// the manager writes beforehand into KAVRO.CLAUSULA_IN (key 7 its documents, 8 the notes printed as
// duplicatas, 9 the notes whose titles get slips, 10 receivable titles). The plug-in installs the
// factory; tests install fakes. The header stands alone: whoever includes it needs none of this
// folder's code.
#include "platform/core/Exceptions.h"
#include "platform/ui/Progress.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>


namespace kavro::db {
class Query;
}

namespace kavro::banking::boletos {

enum TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

// The fiscal-document manager that drives a run, as the slip form asks it: its progress log (none: the
// e-mail set-up lines are a warning box, or the raised error) and which of its tabs are visible (the
// NF-e or NFS-e tab: the loose slips' query; the NFS-e tab: a view is the manager's "M").
struct GerenciadorBoleto {
    ui::Progress progresso;
    bool abaNFe = false;
    bool abaNFSe = false;
};

class IF_eDocImpressaoBoleto {
public:
    virtual ~IF_eDocImpressaoBoleto() = default;

    virtual QDialog& form() = 0;

    // Public fields, with their values after creation.
    double Empresa = 0;
    int Imprimir = 1;                  // 1: finished slips go to the printer; 0: they are only shown
    int Faturamento = 0;               // non-zero: no merged print at the end of a run
    int NotaDevolucao = 0;
    double ID_SERASA_PEFIN_ITEM = 0;
    // False: a failed validation shows an error box and aborts silently; True: it raises an error
    // with the same text and shows nothing.
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    bool VDivergenciaHomologacao = false;
    QString V_PostoAgencia;
    QString V_DadosAgenciaBoleto;
    QString V_ObservacaoBoleto;
    QString sql_boleto_laser;
    QString sql_boleto_avulso;
    double banco_NN = 0;
    double sequencial_conta = 0;
    QVariant Banco_Correspondente;
    QVariant conta_correspondente;
    // The manager that drives the form; none when a form is driven without one.
    GerenciadorBoleto gerenciador;

    // EnviaBoletoApenasSeNaoExistir: 1 leaves a title that already has a stored slip out of the
    // run's merged print.
    int EnviaBoletoApenasSeNaoExistir() const { return FEnviaBoletoApenasSeNaoExistir; }
    void SetEnviaBoletoApenasSeNaoExistir(int valor) { FEnviaBoletoApenasSeNaoExistir = valor; }

    // The slip generation run of the managers' Documents button and of invoicing: per title under
    // the IN list the stored slip or a new one (numbered, rendered, stored and e-mailed), then the
    // merged print. False when a title's e-mail could not be queued or the print failed.
    virtual bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) = 0;

    // The duplicata report: the titles of the notes under key 8 (of the session's permitted
    // companies), and the report shown on screen in the report viewer.
    virtual db::Query& Q_Duplicata() = 0;
    virtual void mostraDuplicata() = 0;

    // The stored slips: the path of a title's current slip written to a file (empty when none),
    // that slip opened (Visualizar) or printed, and the listed slips merged and opened or printed.
    virtual QString carregarBoleto(double SequencialTitulo) = 0;
    virtual bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) = 0;
    virtual bool ImprimeBoletosGerados(const QStringList& Boletos) = 0;

protected:
    int FEnviaBoletoApenasSeNaoExistir = 0;
};

// The global reference the managers create the form into, free and clear.
inline IF_eDocImpressaoBoleto* F_eDocImpressaoBoleto = nullptr;

using FabricaImpressaoBoleto = std::function<std::unique_ptr<IF_eDocImpressaoBoleto>(QWidget* owner)>;

inline FabricaImpressaoBoleto& fabricaImpressaoBoleto()
{
    static FabricaImpressaoBoleto fabrica;
    return fabrica;
}

inline void instalaImpressaoBoleto(FabricaImpressaoBoleto fabrica) { fabricaImpressaoBoleto() = std::move(fabrica); }

// A new slip form; nullptr when none is installed.
inline std::unique_ptr<IF_eDocImpressaoBoleto> criaImpressaoBoleto(QWidget* owner = nullptr)
{
    return fabricaImpressaoBoleto() ? fabricaImpressaoBoleto()(owner) : nullptr;
}

// The slip registration at the PlugBoleto service after invoicing (banking/boletos/BoletosPlugBoleto.h):
// the managers register their titles query's slips (with their bank-observation query and progress
// log, or none: then message boxes and one raised error; answers the lines it wrote on the log), then
// fetch and store the registered titles' PDFs (module "GESTAO_VENDAS", origin "E-DOC").
class IRotinasPlugBoleto {
public:
    virtual ~IRotinasPlugBoleto() = default;
    virtual int incluirBoletosPlugBoleto(db::Query& titulos, db::Query& observacoes, const ui::Progress& log) = 0;
    virtual void consultarBoletosPlugBoleto(db::Query& titulos, const QString& modulo, const QString& origem,
                                            const QString& justificativa, const ui::Progress& log) = 0;
};

inline IRotinasPlugBoleto*& rotinasPlugBoletoInstaladas()
{
    static IRotinasPlugBoleto* rotinas = nullptr;
    return rotinas;
}

inline void instalaRotinasPlugBoleto(IRotinasPlugBoleto* rotinas) { rotinasPlugBoletoInstaladas() = rotinas; }

// The installed routines; raises when there are none.
inline IRotinasPlugBoleto& rotinasPlugBoleto()
{
    if (!rotinasPlugBoletoInstaladas())
        throw Error(QStringLiteral("A integração com o PlugBoleto não está disponível."));
    return *rotinasPlugBoletoInstaladas();
}

} // namespace kavro::banking::boletos
