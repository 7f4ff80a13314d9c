import { BrandHeader } from "../../core/frame/schoolBrand";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { QuestionBody } from "../../shared/model/types";
import { SectionHeading } from "./PaperQuestions";
import type { PaperSection } from "./paperQuestions";
import "./papers.css";

// What a student reads on paper: the options and columns, never the key.
function BodyOnPaper({ body }: { body: QuestionBody }) {
  const { t } = useI18n();
  switch (body.type) {
    case "single_choice":
    case "multi_select":
      return (
        <ol className="vx-paper-options" type="a">
          {body.options.map((o) => (
            <li key={o.id} className="vx-authored">
              {o.text}
            </li>
          ))}
        </ol>
      );
    case "true_false":
      return (
        <p>
          {t("desktop.teacher.questions.true")}
          {" / "}
          {t("desktop.teacher.questions.false")}
        </p>
      );
    case "matching_set":
      return (
        <div className="vx-paper-columns">
          {[body.left, body.right].map((column, i) => (
            <ol key={i} className="vx-paper-options" type={i === 0 ? "1" : "a"}>
              {column.map((entry) => (
                <li key={entry.id} className="vx-authored">
                  {entry.text}
                </li>
              ))}
            </ol>
          ))}
        </div>
      );
    case "programming":
      return body.starterCode !== "" ? (
        <pre className="vx-code-block">
          <code>{body.starterCode}</code>
        </pre>
      ) : null;
    default:
      return null;
  }
}

/**
 * The paper as it prints: the school's header, the title, the summary line and every question in
 * order with its marks. Only this region reaches the paper.
 */
export function PaperSheet({
  title,
  summary,
  sections,
}: {
  title: string;
  summary: string;
  sections: readonly PaperSection[];
}) {
  const { t } = useI18n();
  return (
    <article className="vx-paper-sheet vx-stack" data-print-paper="" data-testid="paper-sheet">
      <BrandHeader form="print" />
      <header className="vx-stack-tight">
        <h2>{title}</h2>
        <p>{summary}</p>
      </header>
      {sections.map((section, i) => (
        <section key={`${section.sectionId}-${i}`} className="vx-stack-tight">
          <SectionHeading section={section} />
          <ol className="vx-paper-questions">
            {section.questions.map((q) => (
              <li
                key={q.number}
                value={q.number}
                className="vx-paper-question vx-stack-tight"
                data-testid={`paper-sheet-question-${q.number}`}
              >
                <p className="vx-paper-question__stem">
                  <span className="vx-authored">{q.content.stem}</span>
                  <span className="vx-paper-question__marks">
                    {t("desktop.teacher.library.marks", { count: q.marks })}
                  </span>
                </p>
                <BodyOnPaper body={q.content.body} />
              </li>
            ))}
          </ol>
        </section>
      ))}
    </article>
  );
}
