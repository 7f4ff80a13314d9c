// The support address is a deployment constant, so messages take it as a value, never as text.
export const supportEmail: string = __VERIDEX_SUPPORT_EMAIL__;
