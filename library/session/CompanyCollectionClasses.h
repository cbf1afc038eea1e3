// The headers of the collection classes named in CompanyCollections.def,
// for the company root's constructor and getters (Company.cpp only). Each
// row of the table that is in force has its header here.
#pragma once

#include "library/items/Accounts.h"
#include "library/items/Items.h"
#include "library/lists/Classes.h"
#include "library/lists/CurrencyTypes.h"
#include "library/lists/CustomerMessages.h"
#include "library/lists/CustomerTypes.h"
#include "library/lists/JobTypes.h"
#include "library/lists/PaymentMethods.h"
#include "library/lists/PriceLevels.h"
#include "library/lists/SalesTaxCodes.h"
#include "library/lists/ShipMethods.h"
#include "library/lists/TaxCodes.h"
#include "library/lists/Terms.h"
#include "library/lists/VendorTypes.h"
#include "library/names/Customers.h"
#include "library/names/Employees.h"
#include "library/names/Entities.h"
#include "library/names/OtherNames.h"
#include "library/names/Vendors.h"
#include "library/records/DataExtension.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/sales/CreditMemos.h"
#include "library/sales/Invoices.h"
#include "library/sales/SalesReceipts.h"
