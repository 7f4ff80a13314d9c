import { useEffect, useRef } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { LanguageSwitch } from "../i18n/LanguageSwitch";
import type { Locale } from "../i18n/locale";
import { DemoMark } from "../ui/DemoMark";
import { ProductMark } from "../ui/ProductMark";
import type { Member } from "./member";
import "./frame.css";

export interface MembershipChoiceProps {
  /** The usable memberships, in the service's order. */
  memberships: readonly Member[];
  /** Called with the chosen membership's id; the session root stores it and goes on. */
  onChoose(membershipId: string): void;
  /** Shows the demo mark. */
  demo?: boolean;
  /** On a shared lab computer nobody should be held here until a school is picked. */
  onSignOut?: () => void;
  onChooseLocale?: (locale: Locale) => unknown;
}

/** The choose-school screen: one button per membership, named by school and role. */
export function MembershipChoice({
  memberships,
  onChoose,
  demo = false,
  onSignOut,
  onChooseLocale,
}: MembershipChoiceProps) {
  const { t } = useI18n();
  const heading = useRef<HTMLHeadingElement>(null);

  useEffect(() => {
    heading.current?.focus();
  }, []);

  return (
    <main className="vx-choose-school" data-testid="choose-school">
      <div className="vx-card vx-stack vx-choose-school__card">
        <div className="vx-row">
          <span className="vx-cluster">
            <ProductMark size={32} />
            {demo ? <DemoMark /> : null}
          </span>
          <LanguageSwitch testId="choose-school-lang" onChoose={onChooseLocale} />
        </div>
        <h1 ref={heading} tabIndex={-1} className="vx-choose-school__title">
          {t("desktop.chooseSchool.title")}
        </h1>
        <ul className="vx-stack-tight vx-choose-school__list">
          {memberships.map((membership) => (
            <li key={membership.membershipId}>
              <button
                type="button"
                className="vx-button vx-button--secondary vx-choose-school__option"
                data-testid={`choose-school-${membership.membershipId}`}
                onClick={() => onChoose(membership.membershipId)}
              >
                {t(`desktop.chooseSchool.${membership.role}`, { school: membership.schoolName })}
              </button>
            </li>
          ))}
        </ul>
        {onSignOut ? (
          <div>
            <button
              type="button"
              className="vx-button vx-button--ghost"
              data-testid="choose-school-sign-out"
              onClick={onSignOut}
            >
              {t("desktop.common.signOut")}
            </button>
          </div>
        ) : null}
      </div>
    </main>
  );
}
