#include "OneLine.h"

#include <QLineEdit>
#include <QValidator>

namespace Plicora PLICORA_SHARED {

namespace
{

class OneLine final : public QValidator
{
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        // What was put in ends at the caret: from its first line break on, it is dropped.
        qsizetype brk = -1;
        for (qsizetype i = 0; i < input.size() && brk < 0; ++i)
            if (input.at(i) == QLatin1Char('\n') || input.at(i) == QLatin1Char('\r')) brk = i;
        if (brk >= 0) {
            const qsizetype end = pos > brk ? pos : brk + 1;
            input.remove(brk, end - brk);
            pos = int(brk);
        }
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            const char16_t c = input.at(i).unicode();
            if (c < 32 || c == 127) {
                input.remove(i, 1);
                if (i < pos) --pos;
            }
        }
        return Acceptable;
    }
};

} // namespace

void OneLine_Install(QLineEdit* box)
{
    box->setValidator(new OneLine(box));
}

} // namespace Plicora
