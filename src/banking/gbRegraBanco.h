#pragma once
// The rules of one bank: the check digit of a title's nosso número, the 25-digit free field of the
// bar code, the values the printed slip shows, and the bank's remittance and return files.
// One class per bank code (TgbBanco001 ... TgbBanco756, units gbCobNNN); a rule class keeps no
// state, and the engine makes one for each call.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string_view>

namespace kavro::banking {

class TgbTitulo;
class TgbCobranca;
class Montagem;
class LinhasArquivo;

class TgbRegraBanco {
public:
    virtual ~TgbRegraBanco();

    // The bank's three-digit code.
    virtual QString Codigo() const = 0;

    // An operation a rule class does not offer throws OperacaoIndisponivel; the engine turns it into
    // the operation's "não está disponível" message.
    virtual QString GetNomeBanco() const;
    virtual QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const;
    virtual QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const;
    // The same two written in place, as the bar code reads them. By default through the text forms
    // above, so that a rule class of a test or a plug-in needs only those.
    virtual void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const;
    virtual void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const;
    // Overwrites the display values this bank shows differently; the rest keep the caller's defaults.
    virtual void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const;
    // Writes the batch's remittance into Remessa; refused by default with "Geração de arquivo remessa
    // não está disponível para o banco ...".
    virtual bool GerarRemessa(TgbCobranca& ACobranca, LinhasArquivo& Remessa) const;
    // Reads a return into the batch; refused by default with "Processamento de arquivo retorno não
    // está disponível para o banco ...".
    virtual bool LerRetorno(TgbCobranca& ACobranca, const LinhasArquivo& Retorno) const;
    // The same over lines of text, each character one byte; a remittance that fails part way leaves
    // its partial lines in Remessa.
    bool GerarRemessa(TgbCobranca& ACobranca, QStringList& Remessa) const;
    bool LerRetorno(TgbCobranca& ACobranca, const QStringList& Retorno) const;

    enum class Operacao { GetNomeBanco, CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto };
    struct OperacaoIndisponivel {
        Operacao operacao;
    };
    // The engine's message for an operation the rule class of bank ABanco does not offer.
    static QString MensagemIndisponivel(Operacao AOperacao, const QString& ABanco);
};

// The rule classes of the engine's banks: the text forms of the check digit and the free field come
// from the in-place forms, which each bank writes.
class TgbRegraBancoMontada : public TgbRegraBanco {
public:
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override = 0;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override = 0;
};

using FabricaRegraBanco = std::function<std::unique_ptr<TgbRegraBanco>()>;

// The rule class of a bank code (fitted to three digits with zeros on the left); null when the code
// has none.
std::unique_ptr<TgbRegraBanco> CriarRegraBanco(const QString& ACodigo);
// The registered rule object of a bank code of three characters, shared by all callers (a rule
// object keeps no state); null when the code has none. No allocation and no lock.
const TgbRegraBanco* RegraBanco(std::string_view ACodigo3);
bool RegraBancoRegistrada(const QString& ACodigo);
// The codes that have a rule class, in ascending order.
QStringList CodigosBancosRegistrados();

// Registers a rule class for a code for the object's lifetime (a bank of a test or of a plug-in);
// the code's previous class, if any, comes back afterwards.
class RegistroRegraBanco {
public:
    RegistroRegraBanco(const QString& ACodigo, FabricaRegraBanco AFabrica);
    ~RegistroRegraBanco();
    RegistroRegraBanco(const RegistroRegraBanco&) = delete;
    RegistroRegraBanco& operator=(const RegistroRegraBanco&) = delete;

private:
    struct Anterior;
    QString codigo_;
    std::unique_ptr<Anterior> anterior_;
};

// The printed slip's display values through the bank's rule class; false (values untouched) when the
// bank has no rule class or the class does not format slips.
bool FormatarBoletoPeloBanco(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                             QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco);

} // namespace kavro::banking
