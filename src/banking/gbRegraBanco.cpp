/*
 * Holds the default behaviour of a bank rule class and a process-wide registry that maps bank
 * codes to rule classes. A default either refuses, by throwing, or reaches the same result through
 * another virtual form. The registry keeps, for a code, a factory for fresh objects and one shared
 * object; a mutex guards the map, while three-digit codes are read through atomics without it.
 * RegistroRegraBanco swaps an entry and puts the old one back when it ends.
 * FormatarBoletoPeloBanco ties both halves together: it looks up the shared object, runs it and
 * translates a refusal into false or an error.
 */
#include "banking/gbRegraBanco.h"

#include "banking/ArquivoBanco.h"
#include "platform/core/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/gbCob001.h"
#include "banking/gbCob004.h"
#include "banking/gbCob021.h"
#include "banking/gbCob033.h"
#include "banking/gbCob094.h"
#include "banking/gbCob104.h"
#include "banking/gbCob212.h"
#include "banking/gbCob224.h"
#include "banking/gbCob237.h"
#include "banking/gbCob246.h"
#include "banking/gbCob274.h"
#include "banking/gbCob275.h"
#include "banking/gbCob329.h"
#include "banking/gbCob341.h"
#include "banking/gbCob347.h"
#include "banking/gbCob356.h"
#include "banking/gbCob399.h"
#include "banking/gbCob409.h"
#include "banking/gbCob422.h"
#include "banking/gbCob453.h"
#include "banking/gbCob457.h"
#include "banking/gbCob479.h"
#include "banking/gbCob604.h"
#include "banking/gbCob643.h"
#include "banking/gbCob653.h"
#include "banking/gbCob707.h"
#include "banking/gbCob745.h"
#include "banking/gbCob748.h"
#include "banking/gbCob756.h"
#include "banking/Montagem.h"
#include "banking/gbCobranca.h"
#include "platform/core/Exceptions.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace kavro::banking {

TgbRegraBanco::~TgbRegraBanco() = default;

// Throws the operation's enum value instead of a finished message, so that a catcher can tell
// which operation was refused; FormatarBoletoPeloBanco depends on that.
QString TgbRegraBanco::GetNomeBanco() const
{
    throw OperacaoIndisponivel{Operacao::GetNomeBanco};
}

QString TgbRegraBanco::CalcularDigitoNossoNumero(const TgbTitulo&) const
{
    throw OperacaoIndisponivel{Operacao::CalcularDigitoNossoNumero};
}

QString TgbRegraBanco::GetCampoLivreCodigoBarra(const TgbTitulo&) const
{
    throw OperacaoIndisponivel{Operacao::GetCampoLivreCodigoBarra};
}

// Goes through the virtual text form, so a class that overrides neither form ends in
// OperacaoIndisponivel here too.
void TgbRegraBanco::MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const
{
    ADigito.bruto(CalcularDigitoNossoNumero(ATitulo).toStdString());
}

void TgbRegraBanco::MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const
{
    ACampo.bruto(GetCampoLivreCodigoBarra(ATitulo).toStdString());
}

// The reverse of the base class's direction: text is built from the in-place form. The two
// defaults would call each other without end if both were in force, which is why
// TgbRegraBancoMontada makes the in-place forms pure again.
QString TgbRegraBancoMontada::CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const
{
    Montagem digito;
    MontarDigitoNossoNumero(ATitulo, digito);
    return digito.paraQString();
}

QString TgbRegraBancoMontada::GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const
{
    Montagem campo;
    MontarCampoLivre(ATitulo, campo);
    return campo.paraQString();
}

void TgbRegraBanco::FormatarBoleto(const TgbTitulo&, QString&, QString&, QString&, QString&, QString&) const
{
    throw OperacaoIndisponivel{Operacao::FormatarBoleto};
}

bool TgbRegraBanco::GerarRemessa(TgbCobranca&, LinhasArquivo&) const
{
    throw kavro::Error(mensagens::texto(mensagens::RemessaIndisponivel).arg(Codigo(), GetNomeBanco()));
}

bool TgbRegraBanco::LerRetorno(TgbCobranca&, const LinhasArquivo&) const
{
    throw kavro::Error(mensagens::texto(mensagens::RetornoIndisponivel).arg(Codigo(), GetNomeBanco()));
}

// Converts the text, runs the virtual overload and converts back. Lines already in Remessa are
// handed to the bank's class as its starting content.
bool TgbRegraBanco::GerarRemessa(TgbCobranca& ACobranca, QStringList& Remessa) const
{
    LinhasArquivo linhas = LinhasArquivo::DeTexto(Remessa);
    bool gerou = false;
    try {
        gerou = GerarRemessa(ACobranca, linhas);
    } catch (...) {
        // Copies back what was written before the failure, then rethrows the same exception
        // unchanged.
        Remessa = linhas.ParaTexto();
        throw;
    }
    Remessa = linhas.ParaTexto();
    return gerou;
}

bool TgbRegraBanco::LerRetorno(TgbCobranca& ACobranca, const QStringList& Retorno) const
{
    return LerRetorno(ACobranca, LinhasArquivo::DeTexto(Retorno));
}

QString TgbRegraBanco::MensagemIndisponivel(Operacao AOperacao, const QString& ABanco)
{
    switch (AOperacao) {
    case Operacao::GetNomeBanco:
        return mensagens::texto(mensagens::NomeBancoIndisponivel).arg(ABanco);
    case Operacao::CalcularDigitoNossoNumero:
        return mensagens::texto(mensagens::DigitoNossoNumeroIndisponivel).arg(ABanco);
    case Operacao::GetCampoLivreCodigoBarra:
        return mensagens::texto(mensagens::CodigoBarraIndisponivel).arg(ABanco);
    // Leaves the switch for the final return, which also gives a value outside the enum a message.
    case Operacao::FormatarBoleto:
        break;
    }
    return mensagens::texto(mensagens::FormatarBoletoIndisponivel).arg(ABanco);
}

namespace {

template <class T>
FabricaRegraBanco fabrica()
{
    return [] { return std::make_unique<T>(); };
}

// Gives the registry its key form: "1" becomes "001". Functions that take a QString code apply it,
// so both spellings reach the same entry.
QString codigoTresDigitos(const QString& codigo)
{
    return FormatarCampo(codigo, 3, false, QLatin1Char('0'));
}

// A code of three digits as the index of the table of rule objects; -1 for any other code.
int indiceNumerico(std::string_view codigo)
{
    if (codigo.size() != 3)
        return -1;
    // Builds the number digit by digit: "237" gives 2, then 23, then 237. Three digits keep the
    // result within 0 to 999, the bounds of numericos.
    int n = 0;
    for (const char c : codigo) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Factories by code, and one rule object of each code that the bar code and the files share. A
// rule object, once made, lives as long as the program, so that a caller still holding one while a
// test's registration ends never holds a freed object.
struct TabelaRegras {
    // objeto is a borrowed pointer to an object owned by vivos, so entries can be moved, replaced
    // or erased without destroying a rule object.
    struct Entrada {
        FabricaRegraBanco fabrica;
        const TgbRegraBanco* objeto = nullptr;
    };

    TabelaRegras()
    {
        const std::pair<const char*, FabricaRegraBanco> bancos[] = {
            {"001", fabrica<TgbBanco001>()}, {"004", fabrica<TgbBanco004>()}, {"021", fabrica<TgbBanco021>()},
            {"033", fabrica<TgbBanco033>()}, {"094", fabrica<TgbBanco094>()}, {"104", fabrica<TgbBanco104>()},
            {"212", fabrica<TgbBanco212>()}, {"224", fabrica<TgbBanco224>()}, {"237", fabrica<TgbBanco237>()},
            {"246", fabrica<TgbBanco246>()}, {"274", fabrica<TgbBanco274>()}, {"275", fabrica<TgbBanco275>()},
            {"329", fabrica<TgbBanco329>()}, {"341", fabrica<TgbBanco341>()}, {"347", fabrica<TgbBanco347>()},
            {"356", fabrica<TgbBanco356>()}, {"399", fabrica<TgbBanco399>()}, {"409", fabrica<TgbBanco409>()},
            {"422", fabrica<TgbBanco422>()}, {"453", fabrica<TgbBanco453>()}, {"457", fabrica<TgbBanco457>()},
            {"479", fabrica<TgbBanco479>()}, {"604", fabrica<TgbBanco604>()}, {"643", fabrica<TgbBanco643>()},
            {"653", fabrica<TgbBanco653>()}, {"707", fabrica<TgbBanco707>()}, {"745", fabrica<TgbBanco745>()},
            {"748", fabrica<TgbBanco748>()}, {"756", fabrica<TgbBanco756>()},
        };
        for (const auto& [codigo, f] : bancos)
            registrar(QString::fromLatin1(codigo), f);
    }

    // Under trava.
    Entrada registrar(const QString& codigo, FabricaRegraBanco f)
    {
        // Creates an empty entry when the code is new. The value returned then has an empty
        // factory, which restaurar reads as "no earlier class".
        Entrada& atual = entradas[codigo];
        Entrada anterior = std::move(atual);
        atual.fabrica = std::move(f);
        atual.objeto = nullptr;
        if (atual.fabrica) {
            // The factory runs here with trava held, and QMutex is not recursive by default, so a
            // factory must not call the registry functions that lock. Growth of vivos moves the
            // owning pointers but not the objects, so published addresses stay valid.
            vivos.push_back(atual.fabrica());
            atual.objeto = vivos.back().get();
        }
        publicar(codigo, atual.objeto);
        return anterior;
    }

    void restaurar(const QString& codigo, Entrada anterior)
    {
        if (anterior.fabrica) {
            // Must come before the move on the next line, which gives anterior away.
            publicar(codigo, anterior.objeto);
            entradas[codigo] = std::move(anterior);
        } else {
            publicar(codigo, nullptr);
            entradas.erase(codigo);
        }
    }

    // The release store pairs with the acquire load in RegraBanco: a reader that sees the pointer
    // also sees the fully built object. A null objeto empties the slot.
    void publicar(const QString& codigo, const TgbRegraBanco* objeto)
    {
        const int i = indiceNumerico(codigo.toStdString());
        if (i >= 0)
            numericos[static_cast<std::size_t>(i)].store(objeto, std::memory_order_release);
        else
            algumOutro.store(true, std::memory_order_release);
    }

    QMutex trava;
    std::map<QString, Entrada> entradas;
    // Grows with registrations and is not trimmed by restaurar.
    std::vector<std::unique_ptr<TgbRegraBanco>> vivos;
    // Indexed by the code's number, so "001" is slot 1; null means that no rule class is
    // registered.
    std::array<std::atomic<const TgbRegraBanco*>, 1000> numericos{};
    std::atomic<bool> algumOutro{false}; // a code of other characters was ever registered
};

TabelaRegras& tabela()
{
    // Built on first use, and the language lets one thread do it while others wait, so the
    // constructor can register the banks without trava.
    static TabelaRegras r;
    return r;
}

} // namespace

std::unique_ptr<TgbRegraBanco> CriarRegraBanco(const QString& ACodigo)
{
    FabricaRegraBanco f;
    {
        TabelaRegras& r = tabela();
        QMutexLocker trava(&r.trava);
        const auto it = r.entradas.find(codigoTresDigitos(ACodigo));
        if (it == r.entradas.end())
            return nullptr;
        // Copies the factory so that it can run after the lock is released; it may then use the
        // registry itself, and it survives a change of the entry.
        f = it->second.fabrica;
    }
    return f();
}

// Matches the code exactly, without padding: "1" finds nothing here, though CriarRegraBanco
// accepts it as "001".
const TgbRegraBanco* RegraBanco(std::string_view ACodigo3)
{
    TabelaRegras& r = tabela();
    const int i = indiceNumerico(ACodigo3);
    if (i >= 0)
        return r.numericos[static_cast<std::size_t>(i)].load(std::memory_order_acquire);
    // Until a code outside the three-digit form has been registered, this spares such lookups the
    // lock and the building of a QString.
    if (!r.algumOutro.load(std::memory_order_acquire))
        return nullptr;
    QMutexLocker trava(&r.trava);
    const auto it = r.entradas.find(QString::fromUtf8(ACodigo3.data(), static_cast<qsizetype>(ACodigo3.size())));
    return it == r.entradas.end() ? nullptr : it->second.objeto;
}

bool RegraBancoRegistrada(const QString& ACodigo)
{
    TabelaRegras& r = tabela();
    QMutexLocker trava(&r.trava);
    return r.entradas.count(codigoTresDigitos(ACodigo)) > 0;
}

QStringList CodigosBancosRegistrados()
{
    TabelaRegras& r = tabela();
    QMutexLocker trava(&r.trava);
    QStringList codigos;
    // std::map iterates in key order, so the list needs no sorting.
    for (const auto& [codigo, entrada] : r.entradas)
        codigos << codigo;
    return codigos;
}

// Defined here because TabelaRegras is local to this unit; the header needs just the forward
// declaration.
struct RegistroRegraBanco::Anterior {
    TabelaRegras::Entrada entrada;
};

// Keeps the padded code so that the destructor restores the very entry replaced here. Overlapping
// registrations of one code must end in reverse order, since each puts back what it found.
RegistroRegraBanco::RegistroRegraBanco(const QString& ACodigo, FabricaRegraBanco AFabrica)
    : codigo_(codigoTresDigitos(ACodigo))
{
    TabelaRegras& r = tabela();
    QMutexLocker trava(&r.trava);
    anterior_ = std::make_unique<Anterior>(Anterior{r.registrar(codigo_, std::move(AFabrica))});
}

RegistroRegraBanco::~RegistroRegraBanco()
{
    TabelaRegras& r = tabela();
    QMutexLocker trava(&r.trava);
    r.restaurar(codigo_, std::move(anterior_->entrada));
}

bool FormatarBoletoPeloBanco(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                             QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco)
{
    const std::string_view codigo = ATitulo.Cedente.ContaBancaria.Banco.CodigoUtf8();
    // An empty code is looked up as "000", which has no built-in class, so the result is false
    // unless one was registered for it.
    const TgbRegraBanco* regra = RegraBanco(codigo.empty() ? std::string_view("000") : codigo);
    if (!regra)
        return false;
    // Work on copies so that a class that fails half-way leaves the caller's values as they were.
    QString agencia = AAgenciaCodigoCedente, numero = ANossoNumero, carteira = ACarteira,
            especie = AEspecieDocumento, uso = AUsoBanco;
    try {
        regra->FormatarBoleto(ATitulo, agencia, numero, carteira, especie, uso);
    } catch (const TgbRegraBanco::OperacaoIndisponivel& e) {
        // Just a refusal of FormatarBoleto itself means "keep the defaults". If the class formats
        // slips but needs, say, a check digit it does not offer, the caller gets an error naming
        // that operation.
        if (e.operacao == TgbRegraBanco::Operacao::FormatarBoleto)
            return false;
        throw kavro::Error(TgbRegraBanco::MensagemIndisponivel(e.operacao, regra->Codigo()));
    }
    // Reached after the whole call succeeded, so the five values change together or not at all.
    AAgenciaCodigoCedente = agencia;
    ANossoNumero = numero;
    ACarteira = carteira;
    AEspecieDocumento = especie;
    AUsoBanco = uso;
    return true;
}

} // namespace kavro::banking
