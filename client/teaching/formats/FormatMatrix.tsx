import type { FormatPlan, FormatVersion } from "../../core/service/catalogue/records";
import { useI18n } from "../../core/i18n/I18nProvider";
import { cellInvalid, cellText, editCell, matrixInvalid, type CellEdits } from "./matrix";

function chapterTitle(v: FormatVersion, key: string): string {
  return v.chapterTitles?.[key] ?? key;
}

/** Marks offered per section and chapter: inputs on an editable draft, numbers otherwise. */
export function FormatMatrix({
  version,
  edits,
  editable,
  disabled,
  onEdit,
}: {
  version: FormatVersion;
  edits: CellEdits;
  editable: boolean;
  disabled: boolean;
  onEdit(edits: CellEdits): void;
}) {
  const { t } = useI18n();
  const { chapters, sections } = version.definition;
  return (
    <section
      className="vx-card vx-stack-tight"
      data-testid="format-matrix"
      aria-labelledby="format-matrix-title"
    >
      <h2 id="format-matrix-title">{t("admin.formats.matrix")}</h2>
      <div className="vx-matrix">
        <table>
          <thead>
            <tr>
              <th scope="col">{t("desktop.teacher.formats.section")}</th>
              {chapters.map((key) => (
                <th key={key} scope="col">
                  {chapterTitle(version, key)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {sections.map((s) => {
              const rowName = [s.id, s.code, String(s.marksPerItem)].join(" · ");
              return (
                <tr key={s.id}>
                  <th scope="row">{rowName}</th>
                  {chapters.map((key) => (
                    <td key={key}>
                      {editable ? (
                        <input
                          className="vx-field-control"
                          inputMode="numeric"
                          autoComplete="off"
                          data-testid={`cell-${s.id}-${key}`}
                          aria-label={t("admin.formats.cell", {
                            section: rowName,
                            chapter: chapterTitle(version, key),
                          })}
                          value={cellText(edits, s, key)}
                          disabled={disabled}
                          {...(cellInvalid(edits, s.id, key)
                            ? { "aria-invalid": true, "aria-describedby": "format-matrix-invalid" }
                            : {})}
                          onChange={(e) => onEdit(editCell(edits, s.id, key, e.target.value))}
                        />
                      ) : (
                        (s.chapterOffered[key] ?? 0)
                      )}
                    </td>
                  ))}
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {editable && matrixInvalid(edits) ? (
        <p
          id="format-matrix-invalid"
          className="vx-field-error"
          aria-live="polite"
          data-testid="format-matrix-invalid"
        >
          {t("desktop.teacher.formats.cellInvalid")}
        </p>
      ) : null}
    </section>
  );
}

/** Counted marks per chapter: what is offered and the range that counts, given the choices. */
export function PlanRanges({ version, plan }: { version: FormatVersion; plan: FormatPlan }) {
  const { t } = useI18n();
  return (
    <section
      className="vx-card vx-stack-tight"
      data-testid="format-ranges"
      aria-labelledby="format-ranges-title"
    >
      <h2 id="format-ranges-title">{t("desktop.teacher.formats.ranges")}</h2>
      <ul>
        {version.definition.chapters.map((key) => {
          const c = plan.chapters[key];
          if (!c) return null;
          const counted =
            c.countedMin === c.countedMax
              ? String(c.countedMin)
              : `${c.countedMin}–${c.countedMax}`;
          return (
            <li key={key}>
              {`${chapterTitle(version, key)}: ${t("desktop.teacher.formats.offered")} ${c.offered} · ${t("admin.formats.counted")} ${counted}`}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
