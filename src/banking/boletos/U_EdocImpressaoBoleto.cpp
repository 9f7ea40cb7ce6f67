/*
 * A form that holds the queries for printing slips and drives the steps that fill one. The
 * constructor gives the queries their SQL, and FormCreate then keeps copies of the two slip texts
 * and reads the settings. For a title, abreParametrosBoleto opens the company's parameters from
 * the current row of Q_Impressao_Boleto_Laser, PrepararTitulo takes over the title's keys and
 * opens its agency, and PreencherBoleto fills gbBoleto from all of them. Loading and printing
 * stored slips is passed on to free functions of the same names.
 */
#include "banking/boletos/U_EdocImpressaoBoleto.h"

#include "banking/boletos/BoletosArmazenados.h"
#include "banking/boletos/BoletosPlugBoleto.h"
#include "banking/boletos/ConsultaBoleto.h"
#include "banking/boletos/ConsultasFormularioBoleto.h"
#include "banking/boletos/RelatorioDuplicata.h"
#include "core/U_KAVRO_Consultas.h"
#include "framework/report/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QDateTime>
#include <QToolButton>

namespace kavro::banking::boletos {

TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(QWidget* parent)
    : framework::TFilter(parent)
{
    setObjectName(QStringLiteral("F_eDocImpressaoBoleto"));
    setWindowTitle(QStringLiteral("Detalhe Nota Faturada"));
    // The base form's OK and cancel buttons are disabled as well as hidden, as this form works
    // with its own two buttons; the print button starts hidden.
    B_OK->setEnabled(false);
    B_OK->setVisible(false);
    B_Cancela->setEnabled(false);
    B_Cancela->setVisible(false);
    b_Sair = addToolButton(QStringLiteral("b_Sair"), QStringLiteral("&Sair"), QString());
    B_ImpressaoLaser = addToolButton(QStringLiteral("B_ImpressaoLaser"), QStringLiteral("&Impressão"), QString());
    B_ImpressaoLaser->setVisible(false);
    ui::connectGuarded(b_Sair, &QToolButton::clicked, this, [this] { b_SairClick(b_Sair); });
    ui::connectGuarded(B_ImpressaoLaser, &QToolButton::clicked, this, [this] { B_ImpressaoLaserClick(B_ImpressaoLaser); });

    // Gives the queries their object names. They match the members except for Q_Duplicata_, which
    // is named without the final underscore.
    const std::pair<db::Query*, const char*> consultas[] = {
        {&Q_Impressao_Boleto_Laser, "Q_Impressao_Boleto_Laser"},
        {&Q_Impressao_Boleto_Avulsa_Laser, "Q_Impressao_Boleto_Avulsa_Laser"},
        {&Q_Parametros, "Q_Parametros"},
        {&Q_ParametrosFinanceiro, "Q_ParametrosFinanceiro"},
        {&Q_DadosCedente, "Q_DadosCedente"},
        {&Q_AgenciaBoleto, "Q_AgenciaBoleto"},
        {&Q_Observacao_Banco, "Q_Observacao_Banco"},
        {&Q_Duplicata_, "Q_Duplicata"},
        {&qryDadosEmail, "qryDadosEmail"},
        {&qryEntidade, "qryEntidade"}};
    for (const auto& [consulta, nome] : consultas)
        consulta->setObjectName(QLatin1String(nome));
    Q_Impressao_Boleto_Laser.sql() = sqlBoletoLaser();
    Q_Impressao_Boleto_Avulsa_Laser.sql() = sqlBoletoAvulso();
    preparaConsultaBoleto(Q_Impressao_Boleto_Laser);
    Q_Parametros.sql() = sqlParametrosBoleto();
    Q_ParametrosFinanceiro.sql() = sqlParametrosFinanceiroBoleto();
    Q_DadosCedente.sql() = sqlDadosCedenteBoleto();
    Q_AgenciaBoleto.sql() = sqlAgenciaBoleto();
    Q_Observacao_Banco.sql() = sqlObservacaoBanco();
    Q_Duplicata_.sql() = sqlDuplicata();
    // Goes together with the SQL set just before: its handler reads columns that sqlDuplicata
    // returns.
    preparaConsultaDuplicata(Q_Duplicata_);
    qryDadosEmail.sql() = sqlDadosEmailBoleto();
    qryEntidade.sql() = sqlEntidadeEmailBoleto();
}

TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto()
{
    // Clears the global pointer when it refers to this very form, so that destroying a second
    // instance leaves the first one reachable.
    if (F_eDocImpressaoBoleto == this)
        F_eDocImpressaoBoleto = nullptr;
}

void TF_eDocImpressaoBoleto::FormCreate(QObject* Sender)
{
    TFilter::FormCreate(Sender);
    avisoNotificacaoExibido = false;
    Empresa = 0;
    ID_SERASA_PEFIN_ITEM = 0;
    Imprimir = 1;
    Faturamento = 0;
    NotaDevolucao = 0;
    // Depends on the constructor having set the SQL. The copies keep the starting texts even if
    // the SQL of the queries is changed afterwards, and sqlVarianteBoleto hands them out.
    sql_boleto_laser = Q_Impressao_Boleto_Laser.sqlText();
    sql_boleto_avulso = Q_Impressao_Boleto_Avulsa_Laser.sqlText();
    // Read when the form is created, so a setting changed later does not reach a form that already
    // exists. PreencherBoleto passes the billing method and the interest rule on with each slip.
    Metodo_Faturamento = core::valorConfiguracao("calculo_faturamento").toString();
    Calculo_Mora = core::valorConfiguracao("calculo_mora").toString();
    Calculo_Multa = core::valorConfiguracao("calculo_multa").toString();
}

void TF_eDocImpressaoBoleto::FormShow(QObject* Sender)
{
    TFilter::FormShow(Sender);
    ObservacaoDiasProtesto = 0;
}

void TF_eDocImpressaoBoleto::b_SairClick(QObject*)
{
    close();
}

void TF_eDocImpressaoBoleto::reportarErro(const QString& texto) const
{
    // Both paths throw, so nothing after a call to this method runs. Coming from the receivable
    // titles screen, the text travels in the exception for the caller to deal with; otherwise it
    // is shown here and Abort ends the operation without carrying the text again.
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw Error(texto);
    ui::dialogs().error(texto);
    throw Abort();
}

const QString& TF_eDocImpressaoBoleto::sqlVarianteBoleto() const
{
    // Either tab is enough to select the avulso text. The result refers to a member, so it is
    // valid as long as the form.
    if (gerenciador.abaNFe || gerenciador.abaNFSe)
        return sql_boleto_avulso;
    return sql_boleto_laser;
}

void TF_eDocImpressaoBoleto::abreParametrosBoleto()
{
    // The laser query must be open and on the wanted row, as the company is taken from it. The
    // three queries below are closed, given their parameter and opened again, so that they run for
    // this company.
    const QVariant empresa = Q_Impressao_Boleto_Laser.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    Q_ParametrosFinanceiro.close();
    Q_ParametrosFinanceiro.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(db::convert::toFloat(empresa));
    Q_ParametrosFinanceiro.open();
    Q_Parametros.close();
    Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(db::convert::toFloat(empresa));
    Q_Parametros.open();
    Q_DadosCedente.close();
    // Filtered by EMPRESA_LOCAL, not by the CODIGO_EMPRESA used for the other two.
    Q_DadosCedente.paramByName(QStringLiteral("EMPRESA"))
        .setAsFloat(Q_Impressao_Boleto_Laser.fieldByName(QStringLiteral("EMPRESA_LOCAL")).asFloat());
    Q_DadosCedente.open();
    fontes_ = std::make_unique<FontesBoletoBanco>(Q_Impressao_Boleto_Laser.database());
}

void TF_eDocImpressaoBoleto::PrepararTitulo(const QString& nossoNumero)
{
    const db::Query& q = Q_Impressao_Boleto_Laser;
    // The result of findField is used directly, so the columns named below must be part of the
    // laser query.
    auto valor = [&](const char* nome) { return q.findField(QLatin1String(nome))->value(); };
    Seq_Titulo = db::convert::toFloat(valor("SEQUENCIAL_TITULO_RECEBER"));
    Codigo_Banco = db::convert::toFloat(valor("CODIGO_BANCO"));
    Banco_Correspondente = valor("BANCO_CORRESPONDENTE");
    conta_correspondente = valor("SEQ_CONTA_CORRESPONDENTE");
    Q_AgenciaBoleto.close();
    // A null account is bound as null and skips the conversion to a number, which keeps "no
    // account" distinct from an account number.
    auto conta = [](db::Param& p, const QVariant& v) {
        if (v.isNull())
            p.setValue(QVariant());
        else
            p.setAsFloat(db::convert::toFloat(v));
    };
    conta(Q_AgenciaBoleto.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")), valor("SEQ_CONTA_CORRENTE_DEFAULT"));
    conta(Q_AgenciaBoleto.paramByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")), conta_correspondente);
    Q_AgenciaBoleto.open();
    // Kept for PreencherBoleto, which takes the number from here and not from a parameter.
    NumeroBoletoTitulo = nossoNumero;
}

ResultadoBoleto TF_eDocImpressaoBoleto::PreencherBoleto(int OpcaoValor, bool impressaoDireta)
{
    // abreParametrosBoleto normally creates the look-up source; this covers a call made without
    // it.
    if (!fontes_)
        fontes_ = std::make_unique<FontesBoletoBanco>(Q_Impressao_Boleto_Laser.database());
    const CamposConsulta titulo(Q_Impressao_Boleto_Laser);
    const CamposConsulta agencia(Q_AgenciaBoleto);
    const CamposConsulta cedente(Q_DadosCedente);
    EntradaBoleto entrada{titulo, agencia, cedente, *fontes_};
    entrada.metodoFaturamento = Metodo_Faturamento;
    entrada.calculoMora = Calculo_Mora;
    entrada.opcaoValor = OpcaoValor;
    // Without an open query and a row, the field keeps the default that EntradaBoleto gives it.
    // The delivery receipt setting below follows the same rule.
    if (Q_Parametros.active() && !Q_Parametros.isEmpty())
        entrada.descontoAbatimentoBoleto = Q_Parametros.fieldByName(QStringLiteral("desconto_abatimento_boleto")).asInteger();
    if (Q_ParametrosFinanceiro.active() && !Q_ParametrosFinanceiro.isEmpty())
        entrada.imprimeComprovanteEntrega =
            Q_ParametrosFinanceiro.fieldByName(QStringLiteral("IMPRIME_COMPROVANTE_ENTREGA")).asInteger();
    entrada.nossoNumero = NumeroBoletoTitulo;
    entrada.agora = QDateTime::currentDateTime();
    entrada.impressaoDireta = impressaoDireta;
    ResultadoBoleto r = preencheBoleto(gbBoleto, entrada);
    // Closed once the slip is filled, so PrepararTitulo must run again before the next title.
    Q_AgenciaBoleto.close();
    // In direct printing these three members keep the values of an earlier call, whereas the two
    // observation values after this block are taken over in both modes.
    if (!impressaoDireta) {
        V_PostoAgencia = r.postoAgencia;
        V_DadosAgenciaBoleto = r.dadosAgencia;
        V_ObservacaoBoleto = r.observacaoBoleto;
    }
    ObservacaoValorAbatimento = r.observacaoValorAbatimento;
    ObservacaoDiasProtesto = r.observacaoDiasProtesto;
    return r;
}

void TF_eDocImpressaoBoleto::abreDadosEmail(double SequencialTitulo)
{
    qryDadosEmail.close();
    qryDadosEmail.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(SequencialTitulo);
    qryDadosEmail.open();
}

QString TF_eDocImpressaoBoleto::emailsFinanceirosEntidade(const QVariant& idEntidade)
{
    // Closed first so that reopening runs the query for the new entity; a null id is bound as null
    // and not converted.
    qryEntidade.close();
    if (idEntidade.isNull())
        qryEntidade.paramByName(QStringLiteral("id_entidade")).setValue(QVariant());
    else
        qryEntidade.paramByName(QStringLiteral("id_entidade")).setAsFloat(db::convert::toFloat(idEntidade));
    qryEntidade.open();
    QStringList emails;
    for (qryEntidade.first(); !qryEntidade.eof(); qryEntidade.next())
        emails << qryEntidade.fieldByName(QStringLiteral("EMAIL")).asString();
    // Two rows give "first;second", and no rows give empty text.
    return emails.join(QLatin1Char(';'));
}

void TF_eDocImpressaoBoleto::mostraDuplicata()
{
    // Declared before the preview on purpose of lifetime: locals are destroyed in reverse order,
    // so the preview goes before the report it shows. An already open Q_Duplicata_ is shown with
    // the rows it has.
    RelatorioDuplicata relatorio(Q_Duplicata_);
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>());
    preview->Execute(relatorio.ppRpDuplicata());
}

QString TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo)
{
    // The namespace prefix is required: without it the name would resolve to this method, which
    // would call itself. The same holds for the two methods below.
    return boletos::carregarBoleto(SequencialTitulo);
}

bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar)
{
    return boletos::ImprimeBoletoGerado(SequencialTitulo, Visualizar);
}

bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const QStringList& Boletos)
{
    return boletos::ImprimeBoletosGerados(Boletos, ImpressaoBoletoPelaTelaTituloReceber, Imprimir);
}

void instalaImpressaoBoletoFormulario()
{
    // Registers a factory instead of a form, so a form is built when one is asked for. The caller
    // receives it through the interface and owns it.
    instalaImpressaoBoleto([](QWidget* owner) -> std::unique_ptr<IF_eDocImpressaoBoleto> {
        return std::unique_ptr<IF_eDocImpressaoBoleto>(framework::makeForm<TF_eDocImpressaoBoleto>(owner));
    });
    instalaRotinasPlugBoletoBanco();
}

} // namespace kavro::banking::boletos
