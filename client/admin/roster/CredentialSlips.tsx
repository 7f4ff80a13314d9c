import { useCallback, useEffect, useId, useRef } from "react";
import { BrandHeader } from "../../core/frame/schoolBrand";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { CredentialSlips as Slips } from "../../core/service";

export interface CredentialSlipsProps {
  slips: Slips["slips"];
  /** The section the accounts were made in, named on every slip. */
  className: string;
  /** Roll numbers by the batch's row numbers, for slips that can be sorted and handed out. */
  rolls: ReadonlyMap<number, number | null>;
  /** Opens the system print dialog. */
  print(): void;
  onPrinted(): void;
}

/**
 * The one place temporary passwords appear. The region is printed alone, under a neutral
 * document title; nothing here is announced, stored or logged.
 */
export function CredentialSlips({
  slips,
  className,
  rolls,
  print,
  onPrinted,
}: CredentialSlipsProps) {
  const { t } = useI18n();
  const headingId = useId();
  const neutralTitle = t("admin.roster.printTitle");

  const keptTitle = useRef<string | null>(null);
  const hideTitle = useCallback(() => {
    if (keptTitle.current === null) keptTitle.current = document.title;
    document.title = neutralTitle;
  }, [neutralTitle]);

  useEffect(() => {
    const restore = () => {
      if (keptTitle.current !== null) document.title = keptTitle.current;
      keptTitle.current = null;
    };
    window.addEventListener("beforeprint", hideTitle);
    window.addEventListener("afterprint", restore);
    return () => {
      window.removeEventListener("beforeprint", hideTitle);
      window.removeEventListener("afterprint", restore);
      restore();
    };
  }, [hideTitle]);

  const onPrint = () => {
    // Some web views print without telling the page first; the title is neutral either way.
    hideTitle();
    print();
    onPrinted();
  };

  return (
    <section className="vx-stack" aria-labelledby={headingId} data-testid="credential-slips">
      <h3 id={headingId}>{t("admin.roster.printTitle")}</h3>
      <p className="vx-notice vx-notice--warning">{t("admin.roster.slipsWarning")}</p>
      <div data-print-only-region="" className="vx-stack">
        <BrandHeader form="print" />
        <ul className="vx-slips">
          {slips.map((slip) => (
            <li key={slip.rowNumber} className="vx-slip" data-testid={`slip-${slip.rowNumber}`}>
              <strong>{slip.displayName}</strong>
              <span data-testid={`slip-class-${slip.rowNumber}`}>
                {t("desktop.admin.roster.class")}: {className}
                {typeof rolls.get(slip.rowNumber) === "number"
                  ? ` · ${t("desktop.admin.roster.roll", { roll: rolls.get(slip.rowNumber)! })}`
                  : null}
              </span>
              <span>
                {t("desktop.admin.slip.username")}: <code>{slip.username}</code>
              </span>
              <span>
                {t("admin.roster.temporaryPassword")}: <code>{slip.temporaryPassword}</code>
              </span>
            </li>
          ))}
        </ul>
      </div>
      <div>
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="slips-print"
          onClick={onPrint}
        >
          {t("admin.roster.printThese")}
        </button>
      </div>
    </section>
  );
}
